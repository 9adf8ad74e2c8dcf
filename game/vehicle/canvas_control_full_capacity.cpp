/*
 * Switches the sign's object on or off whenever the watched pile reports an add or a take, and
 * reapplies one captured rotation while it shows. StartAction must run first, since it captures
 * that rotation and subscribes.
 */
#include "game/vehicle/canvas_control_full_capacity.h"

#include "engine/core/transform.h"
#include "game/stacking/stack_place.h"
#include "game/vehicle/player_manager.h"

BH_REFLECT(CanvasControl_FullCapacity) {
  return engine::TypeBuilder<CanvasControl_FullCapacity>("CanvasControl_FullCapacity")
      .Required<&CanvasControl_FullCapacity::stackPlace>("stackPlace")
      .Operation("StartAction", &CanvasControl_FullCapacity::StartAction)
      .Build();
}

void CanvasControl_FullCapacity::StartAction() {
  startRotation = transform().eulerAngles() + PlayerManager::CameraOffsetAngleFor(*this);
  // Until this is set, OnEnable leaves the rotation alone; otherwise it would apply the zero
  // default before the real one is captured.
  actionStarted_ = true;
  if (StackPlace* pile = stackPlace.Get()) {
    pile->OnAddResourceEvent.Add(this, &CanvasControl_FullCapacity::RefreshFullCanvas);
    pile->OnGetResourceEvent.Add(this, &CanvasControl_FullCapacity::RefreshFullCanvas);
  }
  gameObject().SetActive(false);
}

void CanvasControl_FullCapacity::RefreshFullCanvas(ResourceItem* /*resourceItem*/) {
  // Runs while the sign is hidden too, which is how it comes back.
  if (StackPlace* pile = stackPlace.Get()) gameObject().SetActive(!pile->HasCapacity());
}

// Also on showing: LateUpdate starts only in the frame after the first show.
void CanvasControl_FullCapacity::OnEnable() {
  if (actionStarted_) transform().SetEulerAngles(startRotation);
}

void CanvasControl_FullCapacity::LateUpdate() {
  transform().SetEulerAngles(startRotation);
}
