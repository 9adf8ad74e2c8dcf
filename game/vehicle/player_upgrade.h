#pragma once
// The capacity upgrade. PlayerUpgrade keeps a stored capacity level (saveKey +
// "_capacityLevel", 1 when absent) and gives the vehicle's pile the capacity that
// `capacityList` lists for that level, at creation and after every press of the upgrade
// button. A press raises the level by one up to the last entry; a press at the last level still
// reports done (and plays the effect).
//
// Each step costs cash: `priceList` holds the price of the upgrade from level 1, from level 2,
// and so on (a level past its end costs its last entry; an empty list makes upgrades free).
// A press the player cannot pay for changes nothing and reports nothing. A paid press takes
// the price from the player's inventory, then stores the new level, both in one store group. The
// button shows the price
// ("Upgrade 25", "Max") and is dimmed and not interactable while the player holds less cash than
// that.
//
// PlayerUpgradeEffect plays a particle effect on every press. UpgradePad, on a trigger volume
// on the ground, opens the upgrade panel while the player's vehicle stands on it.
//
// An empty `capacityList`, or a stored level outside it, is a configuration error: one error
// line; the pile keeps its capacity (empty list) or takes the nearest listed level's capacity.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"

#include "engine/math/math.h"

namespace engine {
class Button;
class Collider;
class Image;
class ParticleSystem;
class Text;
class Transform;
}  // namespace engine
class ResourceInventory;
class StackPlace;

class PlayerUpgrade : public engine::Component {
  BH_OBJECT(PlayerUpgrade, engine::Component)

  std::string saveKey;
  std::vector<int> capacityList;
  engine::Ref<StackPlace> stackPlace;
  /// Optional: shows the current capacity ("Capacity 15", "Capacity 30 (max)").
  engine::Ref<engine::Text> capacityText;
  /// Cash per step: entry i is the price of the upgrade from level i + 1.
  std::vector<int> priceList;
  /// The player's inventory that pays; the live player's when empty.
  engine::Ref<ResourceInventory> cashInventory;
  /// Optional: the upgrade button, its background and its label ("Upgrade 25", "Max").
  engine::Ref<engine::Button> upgradeButton;
  engine::Ref<engine::Image> buttonImage;
  engine::Ref<engine::Text> priceText;
  /// The button's colour while the player can pay, and while not.
  engine::Color buttonColor{0.235f, 0.604f, 0.290f, 1};
  engine::Color buttonColorDimmed{0.36f, 0.38f, 0.40f, 0.8f};
  engine::Event<> OnCapacityUpgradeDone;

  void Awake() override;
  void Start() override;
  void CapacityButton();
  void CapacityRefresh();

  int CapacityLevel() const;
  /// The price of the next upgrade; 0 at the last level.
  int NextPrice() const;
  /// Whether a press now would raise the level (false at the last level).
  bool CanUpgrade() const;

  /// The price rule: the upgrade from `level` (from 1) costs prices[level − 1], a level past
  /// the list's end its last entry, any level with an empty list 0; a level below 1 costs what
  /// level 1 does.
  static int Price(const std::vector<int>& prices, int level);

 private:
  std::string LevelKey() const { return saveKey + "_capacityLevel"; }
  void SetCapacityLevel(int level);
  int currentCapacity() const;
  bool AtLastLevel() const;
  int32_t HeldCash() const;
  ResourceInventory* Wallet() const;
  void RefreshButton();
  void OnInventoryChanged(const std::string& name, int32_t oldValue, int32_t newValue,
                          engine::Transform* origin);

  engine::Ref<ResourceInventory> listened_;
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
