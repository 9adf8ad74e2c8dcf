/*
 * Turns whichever panel is on screen into single taps handed to the Driver. The Plan methods
 * follow one pattern: check that their panel is up, pick a button by what it calls or by the
 * object holding it, have ButtonPixel find a pixel that really hits it, then tap. TapDue spaces
 * taps across all of them, since they share the driver's last tap time. For the start, decoration
 * and next-level plans a true result means the panel holds the screen, even in a frame without a
 * tap; for the upgrade plan it means a tap was made.
 */
#include "app/autopilot/screen_taps.h"

#include "app/autopilot/driver.h"
#include "app/autopilot/scene_view.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/ui/ui_components.h"
#include "engine/ui/ui_system.h"
#include "game/decor/decor_scroll_button.h"
#include "game/decor/ui_manager.h"
#include "game/hud/level_complete_panel.h"
#include "game/shell/game_ui_panel.h"
#include "game/vehicle/player_upgrade.h"

using engine::Vector3;

namespace autopilot {

namespace {

// Seconds between two taps: a panel's answer to a tap takes a frame or more to show.
constexpr double kTapInterval = 0.6;

// Climbs from the object through its parents, starting at the object itself, so a button sitting
// directly on the root counts as under it.
bool IsUnder(const engine::GameObject& object, const engine::GameObject& root) {
  for (const engine::Transform* t = &object.transform(); t; t = t->parent())
    if (&t->gameObject() == &root) return true;
  return false;
}

// Both the component's address and the operation name must match: the same operation wired to
// another component of that type does not count.
bool Calls(const engine::Button& button, const engine::Component& target,
           std::string_view operation) {
  for (const engine::UICall& call : button.onClick)
    if (call.target.Get() == &target && call.operation == operation) return true;
  return false;
}

}  // namespace

bool ScreenTaps::ButtonPixel(engine::GameObject& object, Vector3& pixel) const {
  engine::UISystem* ui = engine::UISystem::Find(world_);
  if (!ui || !object.activeInHierarchy()) return false;
  ui->Raycast({-1, -1});  // lays the canvases out for the current screen
  const engine::UITree& tree = ui->tree();
  const auto& nodes = tree.nodes();
  for (const engine::UICanvasInfo& canvas : tree.canvases()) {
    if (canvas.worldSpace) continue;
    for (int i = canvas.firstNode; i < canvas.endNode; ++i) {
      const engine::UINode& node = nodes[static_cast<size_t>(i)];
      if (!node.button || !node.object || !IsUnder(*node.object, object)) continue;
      if (!node.object->activeInHierarchy() || !tree.IsClickable(i)) continue;
      const float cx = (node.rect.x + node.rect.width / 2) * canvas.pixelsPerUnit;
      const float cy = (node.rect.y + node.rect.height / 2) * canvas.pixelsPerUnit;
      // Tries the centre and its vertical mirror and lets the raycast decide which lands on the
      // button: with a screen 1000 pixels high and cy at 300, the candidates are 300 and 700.
      for (const Vector3 p :
           {Vector3{cx, cy, 0}, Vector3{cx, static_cast<float>(input_.screenHeight()) - cy, 0}}) {
        const int hit = tree.Raycast({p.x, p.y});
        // The hit is mapped to its button node before the comparison. If something else covers the
        // point the search goes on, and pixel is written only on a match.
        if (tree.ButtonNodeOf(hit) == i) {
          pixel = p;
          return true;
        }
      }
    }
  }
  return false;
}

// Searches depth first, the root before its children. It does not check whether the button is
// shown, so callers still need ButtonPixel before tapping.
engine::GameObject* ScreenTaps::FindButton(engine::GameObject& root,
                                           const engine::Component& target,
                                           std::string_view operation) {
  if (const auto* button = root.GetComponent<engine::Button>();
      button && Calls(*button, target, operation))
    return &root;
  for (int i = 0; i < root.ChildCount(); ++i)
    if (engine::GameObject* found = FindButton(*root.Child(i), target, operation)) return found;
  return nullptr;
}

Vector3 ScreenTaps::DragOrigin() const {
  const float w = static_cast<float>(input_.screenWidth());
  const float h = static_cast<float>(input_.screenHeight());
  engine::UISystem* ui = engine::UISystem::Find(world_);
  // These heights are tried in order on the vertical centre line: 350, 500, 250, then 600 on a
  // screen 1000 pixels high. If widgets cover all four, the first is returned regardless.
  for (const float fy : {0.35f, 0.5f, 0.25f, 0.6f}) {
    const Vector3 p{w * 0.5f, h * fy, 0};
    if (!ui || !ui->Raycast({p.x, p.y})) return p;
  }
  return {w * 0.5f, h * 0.35f, 0};
}

bool ScreenTaps::TapDue(const Driver& driver) const {
  // This is world time, not wall time, so the wait follows the simulation's clock.
  return world_.time().time - driver.lastTap() >= kTapInterval;
}

bool ScreenTaps::PlanStart(const SceneView& view, Driver& driver) const {
  for (StartPanel* start : view.StartPanels()) {
    if (!start->IsActive() || !start->content) continue;
    Vector3 pixel;
    // TapDue is tested first, which spares the layout and raycasts of ButtonPixel while waiting.
    if (TapDue(driver) && ButtonPixel(*start->content, pixel))
      driver.Tap(pixel, "start");
    else
      driver.Release();
    return true;
  }
  return false;
}

bool ScreenTaps::PlanDecor(Driver& driver) const {
  UIManager* ui = UIManager::instance.Get();
  if (!ui) return false;
  Vector3 pixel;
  if (ui->IsDecorStartMenuActive()) {
    if (TapDue(driver) && ui->decorStartMenu && ButtonPixel(*ui->decorStartMenu, pixel))
      driver.Tap(pixel, "decorate");
    else
      driver.Release();
    return true;
  }
  // The first decor object alone tells whether the view is open.
  const bool decorView = !ui->decorObjects.empty() && ui->decorObjects.front() &&
                         ui->decorObjects.front()->activeInHierarchy();
  if (!decorView) return false;
  driver.Release();
  if (!TapDue(driver)) return true;
  // A variant of the kind shown, else whatever is left to press (the close button at the end).
  const std::vector<DecorScrollButton*> choices = world_.FindObjectsOfType<DecorScrollButton>();
  for (DecorScrollButton* choice : choices) {
    // A variant with its check mark on is passed over, so the search moves on to one not yet
    // marked.
    if (choice->checkMark && choice->checkMark->activeSelf()) continue;
    // Its take button takes the variant; the choice itself only shows it.
    engine::GameObject& button = choice->gameObject();
    if (engine::GameObject* take = FindButton(button, *choice, "Button_Get");
        take && ButtonPixel(*take, pixel)) {
      driver.Tap(pixel, "decor: take " + button.Name());
      return true;
    }
    if (ButtonPixel(button, pixel)) {
      driver.Tap(pixel, "decor: " + button.Name());
      return true;
    }
  }
  // While choices exist but none can be pressed, this waits instead of falling through to the loop
  // below, which could close the view early.
  if (!choices.empty()) return true;
  for (const auto& object : ui->decorObjects) {
    if (object && ButtonPixel(*object, pixel)) {
      driver.Tap(pixel, "decor: close");
      return true;
    }
  }
  return true;
}

bool ScreenTaps::PlanNext(Driver& driver) const {
  LevelCompletePanel* panel = LevelCompletePanel::Instance();
  if (!panel || !panel->IsActive() || !panel->content) return false;
  engine::GameObject* button = FindButton(*panel->content, *panel, "Next");
  Vector3 pixel;
  if (button && TapDue(driver) && ButtonPixel(*button, pixel))
    driver.Tap(pixel, "next level");
  else
    driver.Release();
  return true;
}

bool ScreenTaps::PlanUpgrade(const SceneView& view, Driver& driver) const {
  PlayerUpgrade* upgrade = view.Upgrade();
  UpgradePanel* panel = view.UpgradeScreen();
  // Unlike the other plans, this returns false while a tap is not yet due and does not call
  // Release, so an open panel does not hold up the caller.
  if (!upgrade || !panel || !panel->IsActive() || !panel->content || !TapDue(driver)) return false;
  engine::GameObject* button = FindButton(*panel->content, *upgrade, "CapacityButton");
  Vector3 pixel;
  if (!button || !ButtonPixel(*button, pixel)) return false;
  driver.Tap(pixel, "upgrade capacity");
  return true;
}

}  // namespace autopilot
