/*
 * Turns taken variants into a percentage that counts up on screen and ends in a finishing
 * sequence. OnEnable lists the room's kinds and resets the state; OnPackTaken, called through the
 * scroll's OnGetEvent, sets nextProgress and starts TextTask, which moves currentProgress towards
 * it frame by frame. The same task goes on into the finish once the number is 100, and finished_
 * keeps that to one run per showing.
 */
#include "game/decor/decor_progress.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animation.h"
#include "engine/log/log.h"
#include "engine/render/particle_system.h"
#include "engine/ui/ui_components.h"
#include "game/decor/decor_manager.h"
#include "game/decor/decor_pack.h"
#include "game/decor/decor_room.h"
#include "game/decor/decor_scroll.h"

BH_REFLECT(DecorProgress) {
  return engine::TypeBuilder<DecorProgress>("DecorProgress")
      .Required<&DecorProgress::decorScroll>("decorScroll")
      .Field<&DecorProgress::decorManager>("decorManager")
      .Field<&DecorProgress::progressText>("progressText")
      .Field<&DecorProgress::finishPartcile>("finishPartcile")
      .Field<&DecorProgress::closButton>("closButton")
      .Field<&DecorProgress::decorSelection>("decorSelection")
      .Field<&DecorProgress::roomAnim>("roomAnim")
      .Build();
}

namespace {

bool Contains(const std::vector<std::string>& list, const std::string& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

void DecorProgress::Awake() {
  if (DecorScroll* scroll = decorScroll.Get())
    scroll->OnGetEvent.Add(this, &DecorProgress::OnPackTaken);
}

void DecorProgress::OnEnable() {
  allTypeList.clear();
  selectedTypeList.clear();
  const DecorManager* manager = decorManager.Get();
  if (const DecorRoom* room = manager ? manager->CurrentDecorRoom() : nullptr) {
    for (const engine::Ref<DecorPack>& choice : room->ChoiceList())
      if (const DecorPack* c = choice.Get(); c && !Contains(allTypeList, c->itemName))
        allTypeList.push_back(c->itemName);
  }
  currentProgress = 0;
  nextProgress = 0;
  finished_ = false;
  // -1 differs from the whole part of 0, so the ShowText call below writes the text even though
  // nothing has been counted yet.
  shownValue_ = -1;
  ShowText();
  if (engine::GameObject* close = closButton.Get()) close->SetActive(false);
  if (engine::GameObject* panel = decorSelection.Get()) panel->SetActive(true);
}

void DecorProgress::OnPackTaken(DecorPack* pack) {
  if (!pack) return;
  if (!Contains(selectedTypeList, pack->itemName)) selectedTypeList.push_back(pack->itemName);
  // One kind of three gives floor(33.3) = 33, two give 66 and all three exactly 100, the value the
  // finish waits for.
  const auto selected = static_cast<float>(selectedTypeList.size());
  const auto all = static_cast<float>(allTypeList.size());
  // A room without kinds counts as done rather than dividing by zero.
  nextProgress = all > 0 ? std::floor(selected / all * 100.0f) : 100.0f;
  engine::log::Info("Progress   selected {0}  all {1}   nextProgress {2}", selectedTypeList.size(),
                    allTypeList.size(), nextProgress);
  // A new take replaces the running count, and the new task resumes from currentProgress rather
  // than from 0.
  if (textTask) StopTask(textTask);
  textTask = {};
  if (gameObject().activeInHierarchy()) textTask = StartTask(TextTask(), "text");
}

engine::Task DecorProgress::TextTask() {
  while (currentProgress != nextProgress) {
    // From 0 to 33 the first step adds 3.3 and shows "3 %"; the steps keep shrinking, and the snap
    // below ends them on the exact target.
    currentProgress += (nextProgress - currentProgress) * kApproach;
    if (nextProgress - currentProgress < kSnap) currentProgress = nextProgress;
    ShowText();
    co_await engine::NextFrame();
  }
  // Emptied before the finish, so a variant taken during the waits below cannot stop the sequence
  // through OnPackTaken; the task started for that take returns at the next check.
  textTask = {};
  if (currentProgress != 100.0f || finished_) co_return;
  finished_ = true;
  if (engine::ParticleSystem* effect = finishPartcile.Get()) effect->Play();
  if (engine::Animation* clips = roomAnim.Get()) clips->Play("Decor3D_rotation");
  co_await engine::WaitForSeconds(kHidePanelDelay);
  if (engine::GameObject* panel = decorSelection.Get()) panel->SetActive(false);
  co_await engine::WaitForSeconds(kCloseButtonDelay);
  if (engine::GameObject* close = closButton.Get()) close->SetActive(true);
}

std::string DecorProgress::ProgressString() const {
  return std::to_string(static_cast<int>(std::floor(currentProgress))) + " %";
}

void DecorProgress::ShowText() {
  engine::Text* text = progressText.Get();
  if (!text) return;
  // The number runs for a few dozen frames; the text changes only when its whole part does.
  const int shown = static_cast<int>(std::floor(currentProgress));
  if (shown == shownValue_) return;
  shownValue_ = shown;
  text->text = ProgressString();
}
