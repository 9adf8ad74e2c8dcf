#pragma once
// The capacity upgrade. PlayerUpgrade keeps a stored capacity level (saveKey +
// "_capacityLevel", 1 when absent) and gives the vehicle's pile the capacity that
// `capacityList` lists for that level, at creation and after every press of the upgrade
// button. A press raises the level by one up to the last entry; it costs nothing, and a press
// at the last level still reports done (and plays the effect).
//
// PlayerUpgradeEffect plays a particle effect on every press. UpgradePad, on a trigger volume
// on the ground, opens the upgrade panel while the player's vehicle stands on it.
//
// An empty `capacityList`, or a stored level outside it, is a configuration error: one error
// line; the pile keeps its capacity (empty list) or takes the nearest listed level's capacity.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"

namespace engine {
class Collider;
class ParticleSystem;
class Text;
}  // namespace engine
class StackPlace;

class PlayerUpgrade : public engine::Component {
  BH_OBJECT(PlayerUpgrade, engine::Component)

  std::string saveKey;
  std::vector<int> capacityList;
  engine::Ref<StackPlace> stackPlace;
  /// Optional: shows the current capacity ("Capacity 15", "Capacity 30 (max)").
  engine::Ref<engine::Text> capacityText;
  engine::Event<> OnCapacityUpgradeDone;

  void Awake() override;
  void CapacityButton();
  void CapacityRefresh();

  int CapacityLevel() const;

 private:
  std::string LevelKey() const { return saveKey + "_capacityLevel"; }
  void SetCapacityLevel(int level);
  int currentCapacity() const;
};

class PlayerUpgradeEffect : public engine::Component {
  BH_OBJECT(PlayerUpgradeEffect, engine::Component)

  engine::Ref<PlayerUpgrade> playerUpgrade;
  engine::Ref<engine::ParticleSystem> upgradeParticle;

  void Awake() override;

 private:
  void Play();
};

class UpgradePad : public engine::Component {
  BH_OBJECT(UpgradePad, engine::Component)

  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

 private:
  static bool IsPlayer(const engine::Collider& other);
  int inside_ = 0;  // the vehicle's colliders on the pad
};
