#pragma once
// The playable scene in a World of its own for the benchmarks: the game's layers, the input at
// 1280x720, the scene loaded at once and `frames` frames run. The save store is the caller's
// (set it up before, with what the scene should find). Null when something is missing.
#include <memory>
#include <string>

#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/scene/scene_manager.h"
#include "engine/storage/key_value_store.h"
#include "game/items/game_layers.h"

namespace bench {

/// Stores every site as complete at its last stage, so the map is built up to the town hall.
inline void StoreSitesComplete() {
  for (const char* site : {"workshop", "house", "kiln", "shop", "townHall"}) {
    engine::Store::SetInt(std::string(site) + "_isCompleted", 1);
    engine::Store::SetInt(std::string(site) + "_level", 2);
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
