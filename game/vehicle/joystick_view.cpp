#include "game/vehicle/joystick_view.h"

#include "engine/core/world.h"
#include "engine/input/input.h"

BH_REFLECT(JoystickView) {
  return engine::TypeBuilder<JoystickView>("JoystickView")
      .Field<&JoystickView::baseRing>("baseRing")
      .Field<&JoystickView::knob>("knob")
      .Field<&JoystickView::maxRadius>("maxRadius")
      .Build();
}

void JoystickView::LateUpdate() {
  if (!manager_) manager_ = world().FindObjectOfType<InputManager>(true);
  InputManager* m = manager_.Get();
  const bool show = m && m->IsDragging();
  for (engine::RectTransform* rt : {baseRing.Get(), knob.Get()}) {
    if (rt && rt->gameObject().activeSelf() != show) rt->gameObject().SetActive(show);
  }
  if (!show) return;
  // The canvas scales the reference layout to the screen by height; positions are given in
  // screen pixels, so convert through the same factor. The rects are anchored bottom-left.
  const float scale =
      engine::Input::ScreenHeight() > 0 ? 720.0f / engine::Input::ScreenHeight() : 1.0f;
  const engine::Vector3 c = m->CenterPos() * scale;
  engine::Vector3 h = m->HandlePos() * scale;
  engine::Vector3 d = h - c;
  const float len = engine::math::Magnitude(d);
  if (len > maxRadius) h = c + d * (maxRadius / len);
  if (baseRing) baseRing->anchoredPosition = {c.x, c.y};
  if (knob) knob->anchoredPosition = {h.x, h.y};
}
