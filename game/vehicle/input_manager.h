#pragma once
// A floating virtual joystick on the primary pointer. A press outside the UI sets the centre;
// dragging away from it gives a direction in the world's horizontal plane (screen right is
// world +x, screen up is world +z) and a power in [0, 1], raised every frame through
// OnDragEvent. OnTouchEvent reports an accepted press (true) and its release (false).
// A press over a UI widget is ignored for the whole touch.
//
// Gameplay code reaches the manager through an InputProvider asset, not directly.
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/type_info.h"
#include "engine/math/math.h"

class InputManager : public engine::Component {
  BH_OBJECT(InputManager, engine::Component)

  // Designer inputs.
  /// Dead-zone radius as a fraction of the shorter screen side.
  float _dragMin = 0;
  /// Full-power radius as a fraction of the shorter screen side; must be above 0 when
  /// `_distanceSensitive` is set.
  float _dragMax = 0;
  /// Pull the centre along behind the finger once it is beyond the full-power radius.
  bool _freeMove = false;
  /// Power grows with the drag distance; otherwise it is always 1.
  bool _distanceSensitive = false;
  /// Rate (per second) at which the centre follows the finger under `_freeMove`.
  float _handleFollowSpeed = 0;

  /// Touch began (true) or ended (false).
  engine::Event<bool> OnTouchEvent;
  /// Drag direction (unit, y 0, or zero before the first drag) and power in [0, 1].
  engine::Event<const engine::Vector3&, float> OnDragEvent;

  /// Joystick centre, screen pixels (y up).
  const engine::Vector3& CenterPos() const { return centerPos_; }
  /// Finger position, screen pixels (y up).
  const engine::Vector3& HandlePos() const { return handlePos_; }
  /// From the drag leaving the dead zone until the touch ends.
  bool IsDragging() const { return isDragging_; }

  void Awake() override;
  void Update() override;

 protected:
  void SetCenterPos(const engine::Vector3& p) { centerPos_ = p; }
  void SetHandlePos(const engine::Vector3& p) { handlePos_ = p; }
  void SetIsDragging(bool dragging) { isDragging_ = dragging; }

 private:
  bool AcceptPress() const;
  void Drag();

  engine::Vector3 centerPos_{0, 0, 0};
  engine::Vector3 handlePos_{0, 0, 0};
  bool isDragging_ = false;
  /// Pixels, computed at creation from the screen size.
  float _maxDragRadius = 0;
  float _minDragRadius = 0;
  /// Last non-zero drag direction; kept from one touch to the next.
  engine::Vector3 _worldDirection{0, 0, 0};
  bool _isTouching = false;
};
