#pragma once
// PlayerManager: the one component that stands for the player. It ties the vehicle to the pile
// it carries and to the player's resource inventory: every item that enters or leaves the pile
// is counted in or out of the inventory, and the vehicle's top speed is 1.2 × its base while
// the pile is empty. It drives the track texture from the vehicle's speed, starts the two
// floating indicators (pile full, cash "+N"), and counts completed buildings in the store
// ("CreatedBuilding_count"), reporting each to analytics as "BuidingCreated_<count>".
//
// It is the game's `Player`: it registers with PlayerLocator at creation (same rule as
// `instance`), which is how subsystems below the vehicle reach it.
//
// `instance`: the first manager created stays; a destroyed one counts as absent, so the
// manager of a newly loaded scene takes its place. A later manager still wires its own
// vehicle. Everything is wired at creation (Awake); the indicators must be started by it.
//
// Configuration: a designer reference left empty is logged once at creation, naming the
// object and the field; the parts that need it are then skipped.
#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"
#include "engine/math/math.h"
#include "game/items/player_locator.h"

namespace engine {
class ParticleSystem;
}  // namespace engine

class CanvasControl_CashCollection;
class CanvasControl_FullCapacity;
class ResourceInventory;
class ResourceItem;
class SimpleCar;
class StackPlace;
class TextureManager;

class PlayerManager : public engine::Component, public Player {
  BH_OBJECT(PlayerManager, engine::Component)

  /// Factor on the base top speed while the pile is empty.
  static constexpr float kEmptySpeedFactor = 1.2f;
  /// Distance per step (units) at which the tracks scroll at their full moving speed.
  static constexpr float kFullScrollStep = 0.05f;

  /// The live player manager; absent before the first one and once it is destroyed.
  static inline engine::Ref<PlayerManager> instance;

  // Designer inputs, in declaration order.
  /// While false, order places hold back deliveries. Never changed by the game.
  bool canDropResources = true;
  engine::Ref<TextureManager> textureManager;
  engine::Ref<SimpleCar> simpleCar;
  /// The pile on the vehicle.
  engine::Ref<StackPlace> stackPlace;
  engine::Ref<CanvasControl_FullCapacity> canvasControl_FullCapacity;
  engine::Ref<CanvasControl_CashCollection> canvasControl_CashCollection;
  /// Switched off and on again before the first frame, restarting what it runs when enabled.
  engine::Ref<engine::GameObject> driverObject;
  /// The player's counts of carried resources by name, plus the collected cash.
  engine::Ref<ResourceInventory> resourceInventory;
  /// Played whenever a cash item arrives.
  engine::Ref<engine::ParticleSystem> cashParticle;
  /// While false, the damager agent skips its reaction to targets in range. Never changed.
  bool canHit = true;

  /// The vehicle's base top speed (units per second), captured on first use.
  float savedSpeed = 0;

  /// Designer input: Euler degrees added to the indicators' rotation (and used by the HUD).
  engine::Vector3 cameraOffsetAngle{0, 0, 0};
  /// Store key of the completed-building count.
  std::string saveKey = "CreatedBuilding_count";

  /// Plays the cash effect and counts one on the cash indicator. Once per arriving cash item.
  void AddCash() override;
  /// Counts one more completed building in the store and sends "BuidingCreated_<count>".
  void BuidingCreated() override;

  // Player
  const engine::Transform& PlayerTransform() const override { return transform(); }
  engine::Vector3 CameraOffsetAngle() const override { return cameraOffsetAngle; }
  bool CanDropResources() const override { return canDropResources; }
  bool CanHit() const override { return canHit; }

  /// Pile add listener: counts the item into the inventory.
  void OnResourceAdd(ResourceItem* resourceItem);
  /// Pile take listener: counts the item out of the inventory.
  void OnResourceRemove(ResourceItem* resourceItem);
  /// Sets the vehicle's top speed from the pile's load. The item is ignored.
  void ChangeCarSpeed(ResourceItem* resourceItem);

  /// The live instance's `cameraOffsetAngle`; zero, with an error line naming `indicator`,
  /// when there is no live instance (an indicator started before any manager exists).
  static engine::Vector3 CameraOffsetAngleFor(const engine::Component& indicator);

  void Awake() override;
  void Start() override;
  void LateUpdate() override;

 private:
  /// The count stored under `saveKey`, 0 when absent or below 0 (a warning line); writing
  /// stores it.
  int32_t CreatedCount() const;
  void SetCreatedCount(int32_t count);
};
