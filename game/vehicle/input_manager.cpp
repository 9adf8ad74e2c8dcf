/*
 * Turns pointer state into touch and drag events once per frame. Update tracks the touch from
 * accepted press to release, and Drag measures the finger against the centre, applies the dead
 * zone and raises the direction and power. Both radii come from Awake and stay fixed afterwards.
 */
#include "game/vehicle/input_manager.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/log/log.h"

using engine::Input;
using engine::Vector3;
namespace math = engine::math;

BH_REFLECT(InputManager) {
  return engine::TypeBuilder<InputManager>("InputManager")
      .Field<&InputManager::_dragMin>("_dragMin")
      .Field<&InputManager::_dragMax>("_dragMax")
      .Field<&InputManager::_freeMove>("_freeMove")
      .Field<&InputManager::_distanceSensitive>("_distanceSensitive")
      .Field<&InputManager::_handleFollowSpeed>("_handleFollowSpeed")
      .Order(-100)
      .Build();
}

void InputManager::Awake() {
  const float side = static_cast<float>(std::min(Input::ScreenWidth(), Input::ScreenHeight()));
  // With a 1080 by 1920 screen and _dragMax 0.1 the radius is 108 pixels.
  _maxDragRadius = _dragMax * side;
  _minDragRadius = _dragMin * side;
  if (_distanceSensitive && !(_maxDragRadius > 0)) {
    engine::log::Error(
        "input: InputManager on '{0}': _dragMax must be above 0 with _distanceSensitive set; "
        "drag power stays 0",
        gameObject().Name());
  }
}

bool InputManager::AcceptPress() const {
  return Input::GetPointerDown() && !Input::IsPointerOverUI() && !Input::IsPointerOverUI(0);
}

void InputManager::Update() {
  if (AcceptPress()) {
    _isTouching = true;
    OnTouchEvent.Invoke(true);
    centerPos_ = Input::PointerPosition();
    handlePos_ = centerPos_;
  }
  if (!_isTouching) return;
  if (!Input::GetPointer()) {
    // Cleared before the event, so listeners to the release already see IsDragging as false.
    isDragging_ = false;
    _isTouching = false;
    OnTouchEvent.Invoke(false);
    return;
  }
  Drag();
}

void InputManager::Drag() {
  handlePos_ = Input::PointerPosition();
  const Vector3 offset = handlePos_ - centerPos_;
  const float d = math::Magnitude(offset);
  const float r = std::min(d, _maxDragRadius);
  const Vector3 u = d > math::kNormalizeEpsilon ? offset / d : math::kZero;

  // Once begun, a drag lasts until release even if the finger returns to the dead zone. As r is
  // capped at the full-power radius, a larger _dragMin would keep a drag from starting.
  isDragging_ = isDragging_ || r >= _minDragRadius;
  if (!isDragging_) return;

  const Vector3 v = u * r;  // before the centre moves
  if (_freeMove) {
    // With radius 100 and the finger 150 to the right, the centre heads for a point 50 to the
    // right; t 0.5 moves it 25 this frame. Inside the radius the target is the centre itself.
    const float t = math::Clamp01(_handleFollowSpeed * engine::Time::deltaTime());
    centerPos_ = centerPos_ + ((handlePos_ - v) - centerPos_) * t;
  }
  if (v.x != 0 || v.y != 0) _worldDirection = math::Normalize(Vector3{v.x, 0, v.y});

  if (!OnDragEvent.HasListeners()) return;
  float power = 1;
  if (_distanceSensitive) power = _maxDragRadius > 0 ? r / _maxDragRadius : 0;
  OnDragEvent.Invoke(_worldDirection, power);
}
