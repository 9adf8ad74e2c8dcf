#pragma once
// CanvasControl_FullCapacity: the floating sign over the vehicle that shows while the watched
// pile is full. It keeps the world rotation it had when started, turned by the player
// manager's `cameraOffsetAngle`, so it faces the camera however the vehicle turns.
//
// Started by the player manager (StartAction reads PlayerManager::instance); until then it
// neither listens nor turns. Show and hide switch its own object on and off.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"
#include "engine/math/math.h"

class ResourceItem;
class StackPlace;

class CanvasControl_FullCapacity : public engine::Component {
  BH_OBJECT(CanvasControl_FullCapacity, engine::Component)

  /// World Euler angles in degrees kept after every update; set by StartAction.
  engine::Vector3 startRotation{0, 0, 0};
  /// Designer input: the pile it watches.
  engine::Ref<StackPlace> stackPlace;

  /// Captures the rotation, listens to the pile's adds and takes, and hides the sign.
  void StartAction();
  /// Shows the sign when the pile has no free capacity, hides it otherwise. The item is ignored.
  void RefreshFullCanvas(ResourceItem* resourceItem);

  void OnEnable() override;
  void LateUpdate() override;

 private:
  bool actionStarted_ = false;
};
