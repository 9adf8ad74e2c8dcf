/*
 * Plays the gathered steps one at a time by chaining callbacks: StartTutorial hands a step to
 * Play, Play starts the Run task, and Run calls back when the step ends, which starts the next
 * index. A step already stored as done calls back at once, so the chain passes it within the same
 * call. Inventory notifications lower a counter from outside the task, while TutorialProcess polls
 * that counter once per frame.
 */
#include "game/tutorial/tutorial_manager.h"

#include <utility>

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "game/items/resource_item.h"
#include "game/shell/stored_flags.h"
#include "game/stacking/resource_inventory.h"
#include "game/tutorial/tutorial_arrow_3d.h"
#include "game/vehicle/player_manager.h"

void TutorialBase::Awake() {
  // The object name is the storage key, so steps with equal names share one done flag and a
  // renamed step no longer finds its old one.
  prefsKey_ = gameObject().Name();
}

bool TutorialBase::IsDone() const {
  return StoredFlags::GetBool(prefsKey_, false);
}

void TutorialBase::Play(std::function<void()> done) {
  if (IsDone()) {
    if (done) done();
    return;
  }
  run_ = StartTask(Run(std::move(done)), "tutorial");
  engine::log::Info("tutorial {0}", gameObject().Name());
}

engine::Task TutorialBase::Run(std::function<void()> done) {
  // A step that cannot run is passed over without being stored, so fixed content shows it.
  if (!Misconfigured()) {
    co_await TutorialProcess();
    // Stored before the callback, so the flag is set by the time the next step starts.
    StoredFlags::SetBool(prefsKey_, true);
  }
  if (done) done();
}

void TutorialStep_Count::Start() {
  if (resourceInventory)
    resourceInventory->OnResourceChangeEvent.Add(this, &TutorialStep_Count::OnResourceChanged);
}

void TutorialStep_Count::OnResourceChanged(ResourceItem* item, int changeAmount) {
  if (!item || !resourceItem || !Counts(changeAmount)) return;
  // Kinds are matched by name, so other instances count too. One notification lowers the counter
  // by one whatever its amount: from 5, a change of +3 leaves 4 in a collecting step.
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

engine::Task TutorialStep_Count::TutorialProcess() {
  PlayerManager* player = PlayerManager::instance.Get();
  // Without a player component the arrow keeps the vehicle it was given in the scene.
  tutorialArrow3D->SetTarget(
      targetArrow.Get(), player ? &player->transform() : tutorialArrow3D->playerTransform.Get());
  tutorialArrow3D->Activation(true);
  if (lineArrow) lineArrow->ChangeArrowTarget(targetArrow.Get());
  finished_ = false;
  while (true) {
    // Cleanup comes one pass after the goal: with the counter at 0, one pass sets finished_ and
    // waits, the next unsubscribes, hides the arrows and ends. References are tested again because
    // their objects may have gone during the wait.
    if (finished_) {
      if (resourceInventory)
        resourceInventory->OnResourceChangeEvent.Remove(this,
                                                        &TutorialStep_Count::OnResourceChanged);
      if (tutorialArrow3D) tutorialArrow3D->Activation(false);
      if (lineArrow) lineArrow->ChangeArrowTarget(nullptr);
      co_return;
    }
    // Several notifications can arrive between two passes, so the counter may already be below
    // zero.
    if (Remaining() <= 0) finished_ = true;
    co_await engine::NextFrame();
  }
}

void TutorialManager::Awake() {
  Instance = this;
}

void TutorialManager::Start() {
  StartTask(Gather(), "gather");
}

engine::Task TutorialManager::Gather() {
  co_await engine::WaitForEndOfFrame();
  tutorials.clear();
  for (TutorialBase* step : gameObject().GetComponentsInChildren<TutorialBase>())
    if (step->isActiveAndEnabled()) tutorials.push_back(step);
  StartTutorial(0);
}

void TutorialManager::StartTutorial(int tutorialIndex) {
  // An index past the last step ends the chain.
  if (tutorialIndex < 0 || tutorialIndex >= static_cast<int>(tutorials.size())) return;
  TutorialBase* step = tutorials[static_cast<size_t>(tutorialIndex)].Get();
  if (!step) return StartTutorial(tutorialIndex + 1);
  // The callback may fire many frames later, so it holds a Ref to test instead of a bare this.
  const engine::Ref<TutorialManager> self(this);
  step->Play([self, tutorialIndex] {
    if (self) self->StartTutorial(tutorialIndex + 1);
  });
}

BH_REFLECT(TutorialBase) {
  return engine::TypeBuilder<TutorialBase>("TutorialBase").Build();
}

// The fields shared through TutorialStep_Count are registered separately for each concrete step,
// so a new shared field needs a line in both builders.
BH_REFLECT(TutorialStep_Crush) {
  return engine::TypeBuilder<TutorialStep_Crush>("TutorialStep_Crush")
      .Field<&TutorialStep_Crush::tutorialArrow3D>("tutorialArrow3D")
      .Field<&TutorialStep_Crush::targetArrow>("targetArrow")
      .Field<&TutorialStep_Crush::resourceInventory>("resourceInventory")
      .Field<&TutorialStep_Crush::resourceItem>("resourceItem")
      .Field<&TutorialStep_Crush::lineArrow>("lineArrow")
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
      .Field<&TutorialStep_Build::dropResouceCount>("dropResouceCount")
      .Build();
}

BH_REFLECT(TutorialManager) {
  return engine::TypeBuilder<TutorialManager>("TutorialManager").Build();
}
