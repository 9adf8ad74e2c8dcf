#pragma once
// CanvasControl_CashCollection: the floating "+N" counter over the vehicle. Every cash item
// counts one up, shows the counter, bounces it, and restarts the hide task, which hides it
// and ends the burst 1.5 seconds after the last item. Like the full sign it keeps its started
// world rotation turned by the player manager's `cameraOffsetAngle`.
//
// Started by the player manager (StartAction reads PlayerManager::instance). Show and hide
// switch its own object on and off; the hide task runs on that object, so it is started only
// after showing, and hiding is its last step.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"
#include "engine/math/math.h"
#include "engine/tasks/task.h"

namespace engine {
class Animation;
class Text;
}  // namespace engine

class CanvasControl_CashCollection : public engine::Component {
  BH_OBJECT(CanvasControl_CashCollection, engine::Component)

  /// Seconds from the last cash item of a burst until the counter hides.
  static constexpr float kHideDelay = 1.5f;

  /// World Euler angles in degrees kept after every update; set by StartAction.
  engine::Vector3 startRotation{0, 0, 0};
  /// Designer input: the text that shows "+N".
  engine::Ref<engine::Text> amountText;
  /// Designer input: the clip player whose default clip bounces the counter.
  engine::Ref<engine::Animation> anim;
  /// Cash items counted in the current burst.
  int32_t cashCount = 0;
  /// The running hide task; empty when none runs.
  engine::TaskHandle deactivationTask;

  /// Captures the rotation and hides the counter.
  void StartAction();
  /// Counts one cash item: "+N", show, bounce, restart the hide task.
  void AddCash();

  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  engine::Task HideAfterDelay();

  bool actionStarted_ = false;
};
