#pragma once
// The playable scene in a World of its own for the benchmarks: the game's layers, the input at
// 1280x720, the scene loaded at once and `frames` frames run. The save store is the caller's
// (set it up before, with what the scene should find). Null when something is missing.
#include <fstream>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/assets/asset_paths.h"

#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/scene/scene_manager.h"
#include "engine/storage/key_value_store.h"
#include "game/items/game_layers.h"

namespace bench {

/// Stores every site of the level's description (assets/levels/playable.json) as complete at
/// its last stage, so the map is built up to the town hall.
inline void StoreSitesComplete() {
  std::ifstream in(engine::DefaultAssetRoot() / "levels" / "playable.json");
  const nlohmann::json desc = nlohmann::json::parse(in, nullptr, false);
  if (desc.is_discarded()) return;
  for (const auto& site : desc["sites"]) {
    const std::string key = site["saveKey"].get<std::string>();
    engine::Store::SetInt(key + "_isCompleted", 1);
    engine::Store::SetInt(key + "_level", 2);
  }
}

inline std::unique_ptr<engine::World> LoadPlayableWorld(int frames = 5) {
  auto world = std::make_unique<engine::World>();
  if (!GameLayers::Load(*world)) return nullptr;
  engine::InputSystem::Install(*world).SetScreenSize(1280, 720);
  if (!engine::SceneManager::Of(*world).LoadNow("playable").ok) return nullptr;
  world->Run(frames, 1.0f / 60.0f);
  return world;
}

}  // namespace bench
