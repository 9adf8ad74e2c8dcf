/*
 * Plays the tutorial steps below the manager one after another and stores each finished one, so it
 * is passed over next time. The manager gathers the active steps and plays the first. Play calls
 * back at once for a stored step, or else starts Run, which awaits TutorialProcess, stores the
 * flag, clears the hint and calls back for the next index. Counting steps wait on a count that
 * inventory events lower, while the reaching step measures a distance every frame.
 */
#include "game/tutorial/tutorial_manager.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/ui/ui_components.h"
#include "game/harvest/damageable.h"
#include "game/harvest/damageable_resource.h"
#include "game/items/resource_item.h"
#include "game/shell/stored_flags.h"
#include "game/stacking/resource_inventory.h"
#include "game/tutorial/tutorial_arrow_3d.h"
#include "game/vehicle/player_manager.h"

void TutorialBase::Awake() {
  // The object's name is the storage key: renaming a step makes a finished one play again, and two
  // steps of the same name share one flag.
  prefsKey_ = gameObject().Name();
}

bool TutorialBase::IsDone() const {
  return StoredFlags::GetBool(prefsKey_, false);
}

void TutorialBase::Play(std::function<void()> done) {
  // The callback runs inside this call, so stored steps are passed in nested calls: with steps 0
  // and 1 stored, StartTutorial(0) reaches step 2 before it returns.
  if (IsDone()) {
    if (done) done();
    return;
  }
  run_ = StartTask(Run(std::move(done)), "tutorial");
  engine::log::Info("tutorial {0}", gameObject().Name());
}

void TutorialBase::ShowHint(int remaining) {
  if (remaining == shownRemaining_) return;
  shownRemaining_ = remaining;
  if (TutorialManager* manager = TutorialManager::Instance.Get()) {
    std::string line = hint;
    // Only the first {0} is filled in: with 3 left, "Bring {0}" becomes "Bring 3". A count below
    // zero is shown as 0, and a hint without the marker is shown as it is.
    if (const size_t at = line.find("{0}"); at != std::string::npos)
      line.replace(at, 3, std::to_string(std::max(remaining, 0)));
    manager->ShowHint(line);
  }
}

engine::Task TutorialBase::Run(std::function<void()> done) {
  // A step that cannot run is passed over without being stored, so fixed content shows it.
  if (!Misconfigured()) {
    co_await TutorialProcess();
    // Stored only after the process has finished, so a step broken off halfway plays again next
    // time.
    StoredFlags::SetBool(prefsKey_, true);
  }
  // The hint is cleared before the callback, which may start the next step and its own hint;
  // clearing afterwards could wipe that one.
  shownRemaining_ = -1;
  if (TutorialManager* manager = TutorialManager::Instance.Get()) manager->ShowHint({});
  if (done) done();
}

void TutorialStep_Count::Start() {
  // Counting begins here and not in Play, so a matching change made while an earlier step is
  // showing already lowers the count.
  if (resourceInventory)
    resourceInventory->OnResourceChangeEvent.Add(this, &TutorialStep_Count::OnResourceChanged);
}

void TutorialStep_Count::OnResourceChanged(ResourceItem* item, int changeAmount) {
  if (!item || !resourceItem || !Counts(changeAmount)) return;
  if (item->resourceName == resourceItem->resourceName) --Remaining();
}

bool TutorialStep_Count::Misconfigured() const {
  const char* missing = !targetArrow         ? "targetArrow"
                        : !tutorialArrow3D   ? "tutorialArrow3D"
                        : !resourceInventory ? "resourceInventory"
                        : !resourceItem      ? "resourceItem"
                                             : nullptr;
  if (missing)
    engine::log::Error("tutorial: step '{0}' has no {1}; skipping it", gameObject().Name(),
                       missing);
  return missing != nullptr;
}

engine::Transform* TutorialStep_Count::Aim() const {
  const PlayerManager* player = PlayerManager::instance.Get();
  if (!nearestOf || !player || !resourceItem) return targetArrow.Get();
  const engine::Vector3 from = player->transform().position();
  engine::Transform* best = nullptr;
  float bestDistance = 0;
  // A source counts while it has hit points left and gives the step's item. At distances 7, 4 and
  // 4 the first of the two fours wins, since only a strictly smaller distance replaces it. With no
  // source left the fixed targetArrow is used.
  for (const DamageableResource* source :
       nearestOf->gameObject().GetComponentsInChildren<DamageableResource>()) {
    const Damageable* d = source->damageable.Get();
    if (!d || d->CurrentHP() <= 0 || !source->resourceItem ||
        source->resourceItem->resourceName != resourceItem->resourceName)
      continue;
    const float distance = engine::math::Magnitude(from - d->transform().position());
    if (!best || distance < bestDistance) {
      best = &d->transform();
      bestDistance = distance;
    }
  }
  return best ? best : targetArrow.Get();
}

engine::Task TutorialStep_Count::TutorialProcess() {
  PlayerManager* player = PlayerManager::instance.Get();
  // Without a player component the arrow keeps the vehicle it was given in the scene.
  const engine::Ref<engine::Transform> vehicle =
      player ? &player->transform() : tutorialArrow3D->playerTransform.Get();
  // Held as a handle so that a destroyed source reads as null; the comparison in the loop then
  // sees a difference and the arrow is aimed anew.
  engine::Ref<engine::Transform> aim = Aim();
  tutorialArrow3D->SetTarget(aim.Get(), vehicle.Get());
  tutorialArrow3D->Activation(true);
  if (lineArrow) lineArrow->ChangeArrowTarget(aim.Get());
  finished_ = false;
  float sinceAim = 0;
  while (true) {
    ShowHint(Remaining());
    sinceAim += engine::Time::deltaTime();
    if (nearestOf && sinceAim >= 0.25f) {  // a few times a second is quick enough to see
      sinceAim = 0;
      if (engine::Transform* now = Aim(); now != aim.Get()) {
        aim = now;
        tutorialArrow3D->SetTarget(now, vehicle.Get());
        if (lineArrow) lineArrow->ChangeArrowTarget(now);
      }
    }
    if (finished_) {
      if (resourceInventory)
        resourceInventory->OnResourceChangeEvent.Remove(this,
                                                        &TutorialStep_Count::OnResourceChanged);
      if (tutorialArrow3D) tutorialArrow3D->Activation(false);
      if (lineArrow) lineArrow->ChangeArrowTarget(nullptr);
      co_return;
    }
    // The end waits one more pass: the frame that finds the count at zero still shows the hint
    // with 0, and the next one removes the listener and switches the pointers off.
    if (Remaining() <= 0) finished_ = true;
    co_await engine::NextFrame();
  }
}

void TutorialManager::Awake() {
  Instance = this;
  ShowHint({});
}

void TutorialManager::ShowHint(const std::string& line) {
  engine::Text* text = hintText.Get();
  if (!text) return;
  text->text = line;
  text->gameObject().SetActive(!line.empty());
}

engine::Task TutorialStep_Reach::TutorialProcess() {
  PlayerManager* player = PlayerManager::instance.Get();
  // A handle, not a pointer: the vehicle may be destroyed while the step waits (a reset).
  const engine::Ref<engine::Transform> vehicle =
      player ? &player->transform() : tutorialArrow3D->playerTransform.Get();
  tutorialArrow3D->SetTarget(targetArrow.Get(), vehicle.Get());
  tutorialArrow3D->Activation(true);
  if (lineArrow) lineArrow->ChangeArrowTarget(targetArrow.Get());
  // A target destroyed while waiting also ends the step, and Run then stores it as done. A missing
  // vehicle just skips the distance test.
  while (targetArrow) {
    ShowHint(0);
    if (vehicle) {
      engine::Vector3 d = vehicle->position() - targetArrow->position();
      // Height is ignored: an offset of (3, 7, 4) counts as 5, and a distance equal to reachRadius
      // is close enough.
      d.y = 0;
      if (engine::math::Magnitude(d) <= reachRadius) break;
    }
    co_await engine::NextFrame();
  }
  tutorialArrow3D->Activation(false);
  if (lineArrow) lineArrow->ChangeArrowTarget(nullptr);
}

bool TutorialStep_Reach::Misconfigured() const {
  const char* missing = !targetArrow       ? "targetArrow"
                        : !tutorialArrow3D ? "tutorialArrow3D"
                                           : nullptr;
  if (missing)
    engine::log::Error("tutorial: step '{0}' has no {1}; skipping it", gameObject().Name(),
                       missing);
  return missing != nullptr;
}

void TutorialManager::Start() {
  StartTask(Gather(), "gather");
}

engine::Task TutorialManager::Gather() {
  // The list is taken at the end of the frame, so a step switched off during that frame is left
  // out.
  co_await engine::WaitForEndOfFrame();
  tutorials.clear();
  for (TutorialBase* step : gameObject().GetComponentsInChildren<TutorialBase>())
    if (step->isActiveAndEnabled()) tutorials.push_back(step);
  StartTutorial(0);
}

void TutorialManager::StartTutorial(int tutorialIndex) {
  if (tutorialIndex < 0 || tutorialIndex >= static_cast<int>(tutorials.size())) return;
  TutorialBase* step = tutorials[static_cast<size_t>(tutorialIndex)].Get();
  if (!step) return StartTutorial(tutorialIndex + 1);
  // The callback may run many frames later, so it holds a handle and does nothing once the manager
  // is gone.
  const engine::Ref<TutorialManager> self(this);
  step->Play([self, tutorialIndex] {
    if (self) self->StartTutorial(tutorialIndex + 1);
  });
}

BH_REFLECT(TutorialBase) {
  return engine::TypeBuilder<TutorialBase>("TutorialBase")
      .Field<&TutorialBase::hint>("hint")
      .Build();
}

// None of these fields is declared Required; Misconfigured checks the two the step needs when it
// is played.
BH_REFLECT(TutorialStep_Reach) {
  return engine::TypeBuilder<TutorialStep_Reach>("TutorialStep_Reach")
      .Field<&TutorialStep_Reach::tutorialArrow3D>("tutorialArrow3D")
      .Field<&TutorialStep_Reach::targetArrow>("targetArrow")
      .Field<&TutorialStep_Reach::lineArrow>("lineArrow")
      .Field<&TutorialStep_Reach::reachRadius>("reachRadius")
      .Build();
}

BH_REFLECT(TutorialStep_Crush) {
  return engine::TypeBuilder<TutorialStep_Crush>("TutorialStep_Crush")
      .Field<&TutorialStep_Crush::tutorialArrow3D>("tutorialArrow3D")
      .Field<&TutorialStep_Crush::targetArrow>("targetArrow")
      .Field<&TutorialStep_Crush::resourceInventory>("resourceInventory")
      .Field<&TutorialStep_Crush::resourceItem>("resourceItem")
      .Field<&TutorialStep_Crush::lineArrow>("lineArrow")
      .Field<&TutorialStep_Crush::nearestOf>("nearestOf")
      .Field<&TutorialStep_Crush::collectResourceCount>("collectResourceCount")
      .Build();
}

BH_REFLECT(TutorialStep_Build) {
  return engine::TypeBuilder<TutorialStep_Build>("TutorialStep_Build")
      .Field<&TutorialStep_Build::tutorialArrow3D>("tutorialArrow3D")
      .Field<&TutorialStep_Build::targetArrow>("targetArrow")
      .Field<&TutorialStep_Build::resourceInventory>("resourceInventory")
      .Field<&TutorialStep_Build::resourceItem>("resourceItem")
      .Field<&TutorialStep_Build::lineArrow>("lineArrow")
      .Field<&TutorialStep_Build::nearestOf>("nearestOf")
      .Field<&TutorialStep_Build::dropResouceCount>("dropResouceCount")
      .Build();
}

BH_REFLECT(TutorialManager) {
  return engine::TypeBuilder<TutorialManager>("TutorialManager")
      .Field<&TutorialManager::hintText>("hintText")
      .Build();
}
