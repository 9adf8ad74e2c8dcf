#pragma once
// ScreenTaps: which screen to tap. Buttons are found by what they do — the button whose tap
// calls a given operation on a given component (the upgrade pad's "CapacityButton", a decor
// choice's "Button_Get") — or as the buttons of a panel's content, and tapped at the centre
// of their rectangle as laid out for the current screen, when no other widget covers it.
// Nothing depends on a screen position fixed in advance.
//
// The panels it answers: the start screen (tap it away), the decoration start menu (take it)
// and the decoration view (take a variant of each kind shown, then close it), the capacity
// upgrade panel (press the upgrade button).
#include <string_view>

#include "engine/math/math.h"

namespace engine {
class Component;
class GameObject;
class InputSystem;
class World;
}  // namespace engine

namespace autopilot {

class Driver;
class SceneView;

class ScreenTaps {
 public:
  ScreenTaps(engine::World& world, engine::InputSystem& input) : world_(world), input_(input) {}

  /// The screen pixel of a clickable button on `object` or below it; false when none is
  /// shown or another widget covers it.
  bool ButtonPixel(engine::GameObject& object, engine::Vector3& pixel) const;
  /// The first button at or below `root` whose tap calls `operation` on `target`.
  static engine::GameObject* FindButton(engine::GameObject& root, const engine::Component& target,
                                        std::string_view operation);
  /// A pixel to start drags at that lies over no widget.
  engine::Vector3 DragOrigin() const;

  /// A start screen is up: taps it, or waits. True while one is up.
  bool PlanStart(const SceneView& view, Driver& driver) const;
  /// The decoration start menu or view is up: taps its way through. True while one is up.
  bool PlanDecor(Driver& driver) const;
  /// The capacity upgrade panel is up and its button can be pressed: presses it. True when it
  /// tapped.
  bool PlanUpgrade(const SceneView& view, Driver& driver) const;
  /// The level-complete panel is up: taps its Next button (the one that calls Next on the
  /// panel), or waits. True while it is up.
  bool PlanNext(Driver& driver) const;

 private:
  bool TapDue(const Driver& driver) const;

  engine::World& world_;
  engine::InputSystem& input_;
};

}  // namespace autopilot
