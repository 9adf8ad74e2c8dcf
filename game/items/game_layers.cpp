/*
 * Loads the physics layer asset and passes it to the World's physics system; a failed load is
 * logged and reported as false.
 */
#include "game/items/game_layers.h"

#include <string>

#include "engine/assets/asset_store.h"
#include "engine/log/log.h"
#include "engine/physics/physics_layers.h"
#include "engine/physics/physics_system.h"

namespace GameLayers {

bool Load(engine::World& world) {
  std::string error;
  engine::Asset* asset = engine::AssetStore::Of(world).LoadAsset(
      kAssetPath, engine::PhysicsLayers::StaticType(), error);
  if (!asset) {
    engine::log::Error("assets: {0}", error);
    return false;
  }
  // The static_cast relies on the PhysicsLayers type requested from LoadAsset above.
  return engine::PhysicsSystem::Of(world).SetLayers(static_cast<engine::PhysicsLayers&>(*asset));
}

}  // namespace GameLayers
