/*
 * Scrolls a material's main texture by adding a speed times the frame time to its offset on every
 * update. Start puts the texture at its first offset and selects the idle speed. ChangeSpeed
 * alters only targetSpeed, so a new speed shows from the next Update.
 */
#include "game/vehicle/texture_manager.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/render/material_asset.h"
#include "engine/render/mesh_renderer.h"

BH_REFLECT(TextureManager) {
  return engine::TypeBuilder<TextureManager>("TextureManager")
      .Field<&TextureManager::offsetSpeed_start>("offsetSpeed_start")
      .Field<&TextureManager::offsetSpeed_idle>("offsetSpeed_idle")
      .Field<&TextureManager::offsetSpeed_move>("offsetSpeed_move")
      .Required<&TextureManager::material>("material")
      .Build();
}

void TextureManager::ChangeSpeed(float percentage) {
  const float t = std::clamp(percentage, 0.0f, 1.0f);
  // Linear blend per axis: idle 1, move 5 and t 0.25 give 1 + 4 × 0.25 = 2.
  targetSpeed = offsetSpeed_idle + (offsetSpeed_move - offsetSpeed_idle) * t;
}

void TextureManager::ChangeSpeed(bool isIdle) {
  targetSpeed = isIdle ? offsetSpeed_idle : offsetSpeed_move;
}

void TextureManager::Start() {
  if (engine::Material* m = ScrolledMaterial()) m->SetMainTextureOffset(offsetSpeed_start);
  // Replaces whatever speed was set before Start ran.
  targetSpeed = offsetSpeed_idle;
}

void TextureManager::Update() {
  if (engine::Material* m = ScrolledMaterial())
    m->SetMainTextureOffset(m->mainTextureOffset() + targetSpeed * world().time().deltaTime);
}

engine::Material* TextureManager::ScrolledMaterial() {
  engine::MeshRenderer* renderer = material.Get();
  return renderer ? renderer->material() : nullptr;
}
