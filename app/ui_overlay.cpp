/*
 * Passes calls on to the world's UI system. The overlay from MakeUiOverlay captures that system by
 * reference, so it must not be called after the system is gone.
 */
#include "app/ui_overlay.h"

#include "engine/core/world.h"
#include "engine/ui/ui_system.h"

void InstallUi(engine::World& world) {
  engine::UISystem::Install(world);
}

UiOverlay MakeUiOverlay(engine::World& world, const std::string& assetRoot) {
  engine::UISystem& ui = engine::UISystem::Install(world);
  ui.SetAssetRoot(assetRoot);
  return [&ui](engine::Renderer& r, int w, int h, const engine::Matrix4& view) {
    ui.Draw(r, w, h, view);
  };
}

void ReleaseUiGraphics(engine::World& world) {
  if (engine::UISystem* ui = engine::UISystem::Find(world)) ui->ReleaseGraphics();
}
