#pragma once
// PlayerLocator: how the parts of the game find the player without knowing the component that
// stands for it. The player component implements `Player` and registers at creation; items,
// harvesting, stations, orders, the tutorial and the HUD ask `PlayerLocator::Get()` for the
// few things they need of it (position, shared flags, the cash and building counters).
//
// The first registered player stays while it lives; a destroyed one counts as absent, so the
// player of a newly loaded scene takes its place when it registers.
//
//   if (Player* player = PlayerLocator::Get()) target = player->PlayerTransform().position();
#include <type_traits>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/math/math.h"

/// What the rest of the game reads and calls on the player.
class Player {
 public:
  /// The transform of the player's vehicle (the arrow end, the launch direction).
  virtual const engine::Transform& PlayerTransform() const = 0;
  /// Euler degrees added to the indicators' and the HUD's rotation.
  virtual engine::Vector3 CameraOffsetAngle() const = 0;
  /// While false, order places hold back deliveries.
  virtual bool CanDropResources() const = 0;
  /// While false, the damager agent skips its reaction to targets in range.
  virtual bool CanHit() const = 0;
  /// One cash item reached the vehicle.
  virtual void AddCash() = 0;
  /// One more building was completed.
  virtual void BuidingCreated() = 0;

 protected:
  ~Player() = default;
};

class PlayerLocator {
 public:
  /// The live registered player; nullptr before the first registers and once it is destroyed.
  static Player* Get();

  /// Registers `player`, which lives as long as the component `owner`, unless another live
  /// player is registered (the first stays). True when `player` is now the one returned.
  template <class T>
  requires std::is_base_of_v<engine::Component, T> && std::is_base_of_v<Player, T>
  static bool Register(T& player) {
    return Register(static_cast<engine::Component&>(player), static_cast<Player&>(player));
  }

 private:
  static bool Register(engine::Component& owner, Player& player);

  static inline engine::Ref<engine::Component> owner_;
  static inline Player* player_ = nullptr;
};
