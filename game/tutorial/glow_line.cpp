/*
 * Overlays a list of renderers with one material and animates that material to run a light band
 * across them. Awake must fill the list and load the material before OnEnable adds the overlay.
 * OnDisable takes it off the same list, so the list may change only while no overlay is on it.
 * Glow starts Sweep, a task that writes the rectangle and texture offset once a frame.
 */
#include "game/tutorial/glow_line.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/render/camera.h"
#include "engine/render/material_asset.h"
#include "engine/render/mesh_renderer.h"

namespace {
const engine::Vector2 kSweepStart{1, -1};
const engine::Vector2 kSweepEnd{-1, 1};
}  // namespace

void GlowLine::CollectRenderers() {
  renderers.clear();
  if (IncludeChildren) {
    for (engine::MeshRenderer* r : gameObject().GetComponentsInChildren<engine::MeshRenderer>())
      renderers.push_back(r);
  } else if (auto* own = GetComponent<engine::MeshRenderer>()) {
    renderers.push_back(own);
  }
}

void GlowLine::Awake() {
  CollectRenderers();
  Glowmat = engine::Materials::Load("GlowLine");
  if (Glowmat) Glowmat->SetVector("_ScreenBound", {0, 0, 0, 0});
}

void GlowLine::SetIncludeChildren(bool include) {
  const bool shown = isActiveAndEnabled();
  // The overlay comes off the old list before CollectRenderers replaces it; otherwise renderers
  // dropped from the list would keep the material. OnEnable then puts it on the new list.
  if (shown) OnDisable();
  IncludeChildren = include;
  CollectRenderers();
  if (shown) OnEnable();
}

void GlowLine::OnEnable() {
  if (!Glowmat) return;
  for (const auto& r : renderers)
    if (r) r->AddOverlayMaterial(*Glowmat);
}

void GlowLine::OnDisable() {
  if (!Glowmat) return;
  for (const auto& r : renderers)
    if (r) r->RemoveOverlayMaterial(*Glowmat);
}

void GlowLine::Update() {
  if (engine::Input::GetKeyDown(engine::Key::Space)) Glow();
}

void GlowLine::Glow() {
  if (renderers.empty() || !renderers.front() || !Glowmat) {
    if (!reported_)
      engine::log::Warning("tutorial: GlowLine on '{0}' has nothing to glow", gameObject().Name());
    reported_ = true;
    return;
  }
  StartTask(Sweep(), "glow");
}

engine::Vector4 GlowLine::ScreenRect(const engine::Bounds& bounds) {
  const engine::Camera* camera = engine::Camera::main();
  if (!camera) return {0, 0, 0, 0};
  float minX = 0, maxX = 0, minY = 0, maxY = 0;
  // The bits of i pick the sign on each axis: i = 5 (binary 101) is +x, -y, +z. Corner 0 seeds the
  // limits, so the rectangle is not stretched to include the origin.
  for (int i = 0; i < 8; ++i) {
    const engine::Vector3 corner =
        bounds.center + engine::Vector3{(i & 1) ? bounds.extents.x : -bounds.extents.x,
                                        (i & 2) ? bounds.extents.y : -bounds.extents.y,
                                        (i & 4) ? bounds.extents.z : -bounds.extents.z};
    const engine::Vector3 v = camera->WorldToViewportPoint(corner);
    minX = i == 0 ? v.x : std::min(minX, v.x);
    maxX = i == 0 ? v.x : std::max(maxX, v.x);
    minY = i == 0 ? v.y : std::min(minY, v.y);
    maxY = i == 0 ? v.y : std::max(maxY, v.y);
  }
  return {minX, maxX, minY, maxY};
}

engine::Task GlowLine::Sweep() {
  const engine::Bounds bounds = renderers.front()->bounds();
  float t = 0;
  while (true) {
    engine::Material* glow = Glowmat.Get();
    if (!glow) co_return;
    // A Duration of zero or less ends here on the first pass, before a rectangle is set. Otherwise
    // the pass that reaches t = Duration is still shown for a frame, and the next one clears the
    // rectangle.
    if (t >= Duration) {
      glow->SetVector("_ScreenBound", {0, 0, 0, 0});
      co_return;
    }
    t = std::min(t + engine::Time::deltaTime(), Duration);
    const float p = Duration > 0 ? std::clamp(t / Duration, 0.0f, 1.0f) : 1.0f;
    glow->SetVector("_ScreenBound", ScreenRect(bounds));
    // Halfway through, at p = 0.5, the offset is (0, 0).
    glow->SetTextureOffset("_GlowTex", kSweepStart + (kSweepEnd - kSweepStart) * p);
    co_await engine::WaitForEndOfFrame();
  }
}

BH_REFLECT(GlowLine) {
  return engine::TypeBuilder<GlowLine>("GlowLine")
      .Field<&GlowLine::IncludeChildren>("IncludeChildren")
      .Field<&GlowLine::Duration>("Duration")
      .Operation("Glow", &GlowLine::Glow)
      .Build();
}
