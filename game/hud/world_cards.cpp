/*
 * Moves world-space cards to stay readable, working in screen pixels throughout and turning the
 * result into a world offset only at the end. HUD elements enter themselves in one shared list
 * while enabled, and each card walks that list in its late update. Both kinds reduce themselves to
 * a ScreenBox, so they can be compared directly. A card's shift builds up in steps: first the
 * screen edges, then each HUD area in list order.
 */
#include "game/hud/world_cards.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/ui/ui_components.h"
#include "engine/ui/ui_system.h"

namespace {

std::vector<HudArea*>& Areas() {
  static std::vector<HudArea*> areas;
  return areas;
}

float PixelsPerMm() {
  // 25.4 millimetres make an inch. When the density is not known, 96 dpi stands in, about 3.78
  // pixels per millimetre, so a 2.5 mm margin becomes about 9.4 pixels.
  const float dpi = engine::Input::ScreenDpi();
  return (dpi > 0 ? dpi : 96.0f) / 25.4f;
}

// The shift along one axis that brings [lo, hi] inside [min, max]; centred when it is wider.
float Fit(float lo, float hi, float min, float max) {
  // For example, a box 0..1200 in a range 10..990 is shifted by 500 - 600 = -100 and overhangs by
  // 110 on both sides.
  if (hi - lo > max - min) return (min + max) * 0.5f - (lo + hi) * 0.5f;
  if (lo < min) return min - lo;
  if (hi > max) return max - hi;
  return 0;
}

}  // namespace

BH_REFLECT(HudArea) {
  return engine::TypeBuilder<HudArea>("HudArea").Build();
}

BH_REFLECT(KeepOnScreen) {
  return engine::TypeBuilder<KeepOnScreen>("KeepOnScreen")
      .Field<&KeepOnScreen::marginMm>("marginMm")
      .Order(200)  // after the camera rig has followed the vehicle
      .Build();
}

void HudArea::OnEnable() {
  Areas().push_back(this);
}

void HudArea::OnDisable() {
  std::erase(Areas(), this);
}

const std::vector<HudArea*>& HudArea::Live() {
  return Areas();
}

bool HudArea::ScreenRect(ScreenBox& out) const {
  const auto* rect = GetComponent<engine::RectTransform>();
  const engine::UISystem* ui = engine::UISystem::Find(world());
  if (!rect || !ui) return false;
  const engine::Canvas* canvas = GetComponentInParent<engine::Canvas>();
  for (const engine::UICanvasInfo& info : ui->tree().canvases()) {
    if (info.canvas != canvas || info.worldSpace) continue;
    const engine::Vector4 r = rect->rect * info.pixelsPerUnit;
    // An element without width or height covers nothing, so it must not push cards away.
    if (r.z <= 0 || r.w <= 0) return false;
    out = {r.x, r.y, r.x + r.z, r.y + r.w};
    return true;
  }
  return false;
}

void KeepOnScreen::Awake() {
  // Kept in local space, so the card still follows its parent when that moves.
  designed_ = transform().localPosition();
}

ScreenBox KeepOnScreen::SafeArea() const {
  const float m = marginMm * PixelsPerMm();
  return {m, m, static_cast<float>(engine::Input::ScreenWidth()) - m,
          static_cast<float>(engine::Input::ScreenHeight()) - m};
}

bool KeepOnScreen::ScreenRect(ScreenBox& out) const {
  const engine::Camera* camera = engine::Camera::main();
  const auto* rect = GetComponent<engine::RectTransform>();
  if (!camera || !rect) return false;
  const engine::Vector2 size = rect->sizeDelta, pivot = rect->pivot;
  // Corner offsets from the pivot: a width of 200 with pivot 0.5 gives -100 and 100, with pivot 0
  // it gives 0 and 200.
  const float xs[2] = {-size.x * pivot.x, size.x * (1 - pivot.x)};
  const float ys[2] = {-size.y * pivot.y, size.y * (1 - pivot.y)};
  // Starts inside out, so the first corner replaces all four bounds.
  out = {1e9f, 1e9f, -1e9f, -1e9f};
  for (float x : xs) {
    for (float y : ys) {
      const engine::Vector3 p = camera->WorldToScreenPoint(transform().TransformPoint({x, y, 0}));
      // A point at or behind the camera has no usable projection, so one such corner rejects the
      // whole rect.
      if (p.z <= 0) return false;
      out = {std::min(out.x0, p.x), std::min(out.y0, p.y), std::max(out.x1, p.x),
             std::max(out.y1, p.y)};
    }
  }
  return true;
}

void KeepOnScreen::LateUpdate() {
  engine::Transform& t = transform();
  // Last frame's shift is undone before measuring; otherwise shifts would pile up and the card
  // would never return to its place.
  if (t.localPosition() != designed_) t.SetLocalPosition(designed_);
  const engine::Camera* camera = engine::Camera::main();
  ScreenBox box;
  if (!camera || !ScreenRect(box)) return;
  const ScreenBox safe = SafeArea();
  // The margins cancel out: m + (width - m) is the full width again.
  const ScreenBox screen{0, 0, safe.x1 + safe.x0, safe.y1 + safe.y0};
  if (!box.Overlaps(screen)) return;  // off screen with its site

  float dx = Fit(box.x0, box.x1, safe.x0, safe.x1);
  float dy = Fit(box.y0, box.y1, safe.y0, safe.y1);
  // Off the HUD: down from an element in the screen's upper half, up from one in the lower.
  const float m = safe.x0;
  for (const HudArea* area : HudArea::Live()) {
    ScreenBox hud;
    if (!area->ScreenRect(hud)) continue;
    hud = {hud.x0 - m, hud.y0 - m, hud.x1 + m, hud.y1 + m};
    // Tested with the shift gathered so far, so a card already moved clear by the edges or an
    // earlier area is not pushed again.
    const ScreenBox moved{box.x0 + dx, box.y0 + dy, box.x1 + dx, box.y1 + dy};
    if (!moved.Overlaps(hud)) continue;
    // With a grown area of 840..1010 in the upper half and a card top at 900, dy changes by -60
    // and the top lands on 840.
    if ((hud.y0 + hud.y1) * 0.5f > (safe.y0 + safe.y1) * 0.5f)
      dy += hud.y0 - moved.y1;
    else
      dy += hud.y1 - moved.y0;
  }
  if (dx == 0 && dy == 0) return;

  // Pixels to metres in the camera's plane at the card's depth.
  const engine::Vector3 centre = t.position();
  const float depth = camera->WorldToScreenPoint(centre).z;
  const float fov = camera->EffectiveFieldOfView(camera->aspect());
  // The view is 2 * depth * tan(fov / 2) high at that depth; at depth 10 and 60 degrees that is
  // 11.55 units, or 0.01155 per pixel on a 1000 pixel screen.
  const float metresPerPixel = 2.0f * depth * std::tan(fov * 0.5f * 3.14159265f / 180.0f) /
                               static_cast<float>(std::max(engine::Input::ScreenHeight(), 1));
  const engine::Transform& view = camera->transform();
  // Moving along the camera's right and up axes leaves the depth unchanged, so the scale just
  // computed still holds after the move.
  t.SetPosition(centre + (view.right() * dx + view.up() * dy) * metresPerPixel);
}
