/*
 * Draws the joystick from the manager's state after the frame's updates: it shows ring and knob
 * only during a drag, converts pixel positions to canvas units and places both. The manager is
 * looked up again whenever the reference is empty.
 */
#include "game/vehicle/joystick_view.h"

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/ui_layout.h"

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
    // Switches the object only when its state differs, not every frame.
    if (rt && rt->gameObject().activeSelf() != show) rt->gameObject().SetActive(show);
  }
  if (!show) return;
  // The joystick's canvas maps screen pixels to canvas units by its own scale; the rects are
  // anchored bottom-left, so canvas units from the corner place them.
  const engine::Canvas* canvas =
      baseRing ? baseRing->GetComponentInParent<engine::Canvas>() : nullptr;
  const float pixelsPerUnit = canvas ? engine::ScreenCanvasScale(canvas->referenceResolution.y,
                                                                 engine::Input::ScreenHeight())
                                     : 1.0f;
  // At 2 pixels per unit, a finger at 300 pixels lands at 150 units.
  const float scale = 1.0f / pixelsPerUnit;
  const engine::Vector3 c = m->CenterPos() * scale;
  engine::Vector3 h = m->HandlePos() * scale;
  engine::Vector3 d = h - c;
  const float len = engine::math::Magnitude(d);
  // Limits only the drawn knob, in canvas units: with maxRadius 100 and a distance of 250, the
  // offset is scaled by 0.4.
  if (len > maxRadius) h = c + d * (maxRadius / len);
  if (baseRing) baseRing->anchoredPosition = {c.x, c.y};
  if (knob) knob->anchoredPosition = {h.x, h.y};
}
