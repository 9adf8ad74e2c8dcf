#pragma once
// World-space cards kept readable on screen.
//
// HudArea marks a screen-space HUD element (a counter, a button) that world cards keep clear
// of. KeepOnScreen sits on a world-space canvas (an order panel, a station's counter, a sign):
// after the camera has moved each frame it puts the canvas back where it was designed and,
// while any of it would be on screen there, shifts it across the view just enough that its
// rect lies inside the screen less `marginMm` on every side and off every shown HudArea (the
// HUD sits at the top: a card under it moves down). A card whose place is wholly off screen
// stays where it is designed, so it leaves the screen with its site.
//
// Pixels follow Camera::main() and the screen size and density of the Input; nothing is drawn
// differently, only the canvas object moves. No allocation per frame.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/type_info.h"
#include "engine/math/math.h"

/// A rectangle of screen pixels, y up from the bottom edge.
struct ScreenBox {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool Overlaps(const ScreenBox& o) const {
    return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1;
  }
};

class HudArea : public engine::Component {
  BH_OBJECT(HudArea, engine::Component)

  void OnEnable() override;
  void OnDisable() override;

  /// The element's rect in screen pixels as laid out last; false before its first layout.
  bool ScreenRect(ScreenBox& out) const;
  /// Every enabled HudArea in the current world.
  static const std::vector<HudArea*>& Live();
};

class KeepOnScreen : public engine::Component {
  BH_OBJECT(KeepOnScreen, engine::Component)

  /// Designer input: free room kept to the screen's edges and the HUD, millimetres.
  float marginMm = 2.5f;

  void Awake() override;
  void LateUpdate() override;

  /// The canvas's rect in screen pixels where it is now; false when the camera cannot see
  /// it (no camera, or a corner behind it).
  bool ScreenRect(ScreenBox& out) const;
  /// The screen less the margin, in pixels.
  ScreenBox SafeArea() const;

 private:
  engine::Vector3 designed_{0, 0, 0};
};
