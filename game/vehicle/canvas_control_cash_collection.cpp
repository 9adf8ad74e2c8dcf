#include "game/vehicle/canvas_control_cash_collection.h"

#include <string>

#include "engine/anim/animation.h"
#include "engine/core/transform.h"
#include "engine/ui/ui_components.h"
#include "game/vehicle/player_manager.h"

BH_REFLECT(CanvasControl_CashCollection) {
  return engine::TypeBuilder<CanvasControl_CashCollection>("CanvasControl_CashCollection")
      .Required<&CanvasControl_CashCollection::amountText>("amountText")
      .Required<&CanvasControl_CashCollection::anim>("anim")
      .Operation("StartAction", &CanvasControl_CashCollection::StartAction)
      .Operation("AddCash", &CanvasControl_CashCollection::AddCash)
      .Build();
}

void CanvasControl_CashCollection::StartAction() {
  startRotation = transform().eulerAngles() + PlayerManager::CameraOffsetAngleFor(*this);
  actionStarted_ = true;
  gameObject().SetActive(false);
}

void CanvasControl_CashCollection::AddCash() {
  cashCount += 1;
  if (engine::Text* text = amountText.Get()) text->text = "+" + std::to_string(cashCount);
  // Show first: the clip player and the hide task both need the object active.
  gameObject().SetActive(true);
  if (engine::Animation* clipPlayer = anim.Get()) {
    clipPlayer->Rewind();
    clipPlayer->Play();
  }
  if (IsTaskRunning(deactivationTask)) StopTask(deactivationTask);
  if (!gameObject().activeInHierarchy()) {
    // The vehicle is switched off: no burst can run or end, so none is counted.
    cashCount = 0;
    gameObject().SetActive(false);
    return;
  }
  deactivationTask = StartTask(HideAfterDelay(), "hide");
}

engine::Task CanvasControl_CashCollection::HideAfterDelay() {
  co_await engine::WaitForSeconds(kHideDelay);
  cashCount = 0;
  deactivationTask = {};
  // Last step: deactivating the object ends this task.
  gameObject().SetActive(false);
}

// Also on showing: LateUpdate starts only in the frame after the first show.
void CanvasControl_CashCollection::OnEnable() {
  if (actionStarted_) transform().SetEulerAngles(startRotation);
}

// Hidden by any means (also with the vehicle), the burst is over: its hide task has stopped.
void CanvasControl_CashCollection::OnDisable() {
  cashCount = 0;
  deactivationTask = {};
}

void CanvasControl_CashCollection::LateUpdate() {
  transform().SetEulerAngles(startRotation);
}
