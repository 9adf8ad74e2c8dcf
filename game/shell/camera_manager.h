#pragma once
// CameraManager: moves its object (the camera rig) toward a focus target after every frame's
// updates, covering `chaseLerpSpeed` of the remaining distance per frame (not scaled by frame
// time). Targets sit on a stack: FocusSet pushes one for a time, after which the focus falls
// back to the bottom target; the first target ever pushed stays at the bottom. With the stack
// empty the rig stands still.
//
// The first manager created is `instance`. CameraFocus, in the scene, pushes the rig's
// standing target (the vehicle) at the start of play.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/core/type_info.h"
#include "engine/tasks/task.h"

class CameraManager : public engine::Component {
  BH_OBJECT(CameraManager, engine::Component)

  static inline engine::Ref<CameraManager> instance;

  /// Designer input: fraction of the remaining distance covered per frame, clamped to 0..1.
  float chaseLerpSpeed = 0.1f;

  void Awake() override;
  void OnDestroy() override;
  void LateUpdate() override;

  /// Follows `targetTransform` for `duration` seconds, then the bottom target again.
  void FocusSet(engine::Transform* targetTransform, float duration);

  /// The followed target: the top of the stack; nullptr when it is empty.
  engine::Transform* CurrentTarget() const;
  size_t FocusDepth() const { return targetList.size(); }

 private:
  engine::Task FocusTimer(float duration);
  void RemoveFocusTargets();

  engine::Ref<engine::Transform> camTransfrom;
  std::vector<engine::Ref<engine::Transform>> targetList;
};

/// Pushes `target` on the live CameraManager before its first frame, for `duration` seconds
/// (the first push stays as the bottom target).
class CameraFocus : public engine::Component {
  BH_OBJECT(CameraFocus, engine::Component)

  engine::Ref<engine::Transform> target;
  float duration = 0;

  void Start() override;
};
