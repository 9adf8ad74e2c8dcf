/*
 * Sells pile capacity for cash, one stored level at a time. Capacity, price and button state are
 * derived from that level and the inventory on each call. CapacityRefresh pushes the capacity to
 * the pile at creation and after a completed press; RefreshButton repaints at start, after such a
 * press and when the cash count changes. UpgradePad shows and hides the panel, and
 * PlayerUpgradeEffect answers the done event with particles.
 */
#include "game/vehicle/player_upgrade.h"

#include <algorithm>
#include <string>

#include <fmt/format.h>

#include "engine/log/log.h"
#include "engine/physics/collider.h"
#include "engine/render/particle_system.h"
#include "engine/storage/key_value_store.h"
#include "engine/ui/ui_components.h"
#include "game/shell/game_ui_panel.h"
#include "game/stacking/resource_inventory.h"
#include "game/stacking/stack_place.h"
#include "game/vehicle/player_manager.h"

int PlayerUpgrade::CapacityLevel() const {
  return engine::Store::GetInt(LevelKey(), 1);
}

void PlayerUpgrade::SetCapacityLevel(int level) {
  engine::Store::SetInt(LevelKey(), level);
}

// Needs a non-empty capacityList, which CapacityRefresh checks first: with no entries the clamp
// bounds would cross. A stored level of 5 with three entries logs the error and yields entry 2,
// the last.
int PlayerUpgrade::currentCapacity() const {
  const int count = static_cast<int>(capacityList.size());
  const int level = CapacityLevel();
  if (level < 1 || level > count) {
    engine::log::Error(
        "vehicle: PlayerUpgrade on '{0}': stored capacity level {1} is not in "
        "1..{2}",
        gameObject().Name(), level, count);
  }
  return capacityList[static_cast<size_t>(std::clamp(level, 1, count) - 1)];
}

namespace {
constexpr const char* kCashName = "cash";
}

// With prices {10, 25}, level 1 costs 10, and level 3 gives index 2, cut to 1, so 25. Raising the
// level to at least 1 keeps the subtraction from going negative before the cast to size_t.
int PlayerUpgrade::Price(const std::vector<int>& prices, int level) {
  if (prices.empty()) return 0;
  const size_t index = static_cast<size_t>(std::max(level, 1) - 1);
  return prices[std::min(index, prices.size() - 1)];
}

// An empty list has count 0, so level 1 is last there too, which is why CanUpgrade and
// RefreshButton test for emptiness separately.
bool PlayerUpgrade::AtLastLevel() const {
  return CapacityLevel() >= static_cast<int>(capacityList.size());
}

int PlayerUpgrade::NextPrice() const {
  return AtLastLevel() ? 0 : Price(priceList, CapacityLevel());
}

ResourceInventory* PlayerUpgrade::Wallet() const {
  if (cashInventory) return cashInventory.Get();
  const PlayerManager* player = PlayerManager::instance.Get();
  return player ? player->resourceInventory.Get() : nullptr;
}

int32_t PlayerUpgrade::HeldCash() const {
  const ResourceInventory* wallet = Wallet();
  return wallet ? wallet->GetItemAmount(kCashName) : 0;
}

bool PlayerUpgrade::CanUpgrade() const {
  return !capacityList.empty() && !AtLastLevel() && HeldCash() >= NextPrice();
}

void PlayerUpgrade::Awake() {
  CapacityRefresh();
}

// Subscribes here rather than in Awake because Wallet may fall back on PlayerManager::instance,
// which is itself set in an Awake.
void PlayerUpgrade::Start() {
  if (ResourceInventory* wallet = Wallet()) {
    wallet->ItemValueChangedEvent.Add(this, &PlayerUpgrade::OnInventoryChanged);
    listened_ = wallet;
  }
  RefreshButton();
}

void PlayerUpgrade::OnInventoryChanged(const std::string& name, int32_t /*oldValue*/,
                                       int32_t /*newValue*/, engine::Transform* /*origin*/) {
  if (name == kCashName) RefreshButton();
}

void PlayerUpgrade::RefreshButton() {
  const bool max = !capacityList.empty() && AtLastLevel();
  const bool affordable = max || CanUpgrade();
  if (priceText) {
    const int price = NextPrice();
    priceText->text = max         ? std::string("Max")
                      : price > 0 ? fmt::format("Upgrade {0}", price)
                                  : std::string("Upgrade");
  }
  if (upgradeButton) upgradeButton->interactable = affordable && !max;
  if (buttonImage) buttonImage->color = affordable && !max ? buttonColor : buttonColorDimmed;
}

void PlayerUpgrade::CapacityRefresh() {
  if (capacityList.empty()) {
    engine::log::Error("vehicle: PlayerUpgrade on '{0}' has an empty capacityList",
                       gameObject().Name());
    return;
  }
  if (!stackPlace) {
    engine::log::Error("vehicle: PlayerUpgrade on '{0}' has no stackPlace", gameObject().Name());
    return;
  }
  const int capacity = currentCapacity();
  stackPlace->ChangeCapacity(capacity);
  if (capacityText) {
    const bool max = CapacityLevel() >= static_cast<int>(capacityList.size());
    capacityText->text = "Capacity " + std::to_string(capacity) + (max ? " (max)" : "");
  }
}

void PlayerUpgrade::CapacityButton() {
  const int count = static_cast<int>(capacityList.size());
  const int level = CapacityLevel();
  if (level == count) {
    engine::log::Info(" >>> MAX capacity upgrade");
  } else {
    const int price = NextPrice();
    const int32_t held = HeldCash();
    // Returns before the done event, so an unpaid press plays no effect. A missing wallet counts
    // as 0 cash and stops here whenever the price is above 0.
    if (held < price) {
      engine::log::Info("vehicle: the capacity upgrade costs {0} cash; the player holds {1}", price,
                        held);
      return;
    }
    // The price leaves the inventory and the next level, clamped to the list, is stored, in
    // one store group: a crash keeps both or neither.
    engine::Store::Group upgrade;
    // The wallet is not null here: a price above 0 gets this far only when HeldCash found at least
    // that much.
    if (price > 0) Wallet()->Remove(kCashName, price);
    const int top = std::max(count, 1);
    // A stored level above the list is pulled back to it: 7 with three entries costs 0 and stores
    // 3. An empty list stores 1.
    const int next = level < top ? level + 1 : top;  // no overflow at the top of the int range
    SetCapacityLevel(std::clamp(next, 1, top));
  }
  // The new level is already stored, but the pile gets its capacity in CapacityRefresh below, so
  // listeners run before the pile grows.
  OnCapacityUpgradeDone.Invoke();
  engine::log::Info(" capacity upgrade Done,  level: {0}", CapacityLevel());
  CapacityRefresh();
  RefreshButton();
}

void PlayerUpgradeEffect::Awake() {
  if (playerUpgrade)
    playerUpgrade->OnCapacityUpgradeDone.Add(this, &PlayerUpgradeEffect::Play);
  else
    engine::log::Error("vehicle: PlayerUpgradeEffect on '{0}' has no playerUpgrade",
                       gameObject().Name());
}

void PlayerUpgradeEffect::Play() {
  if (upgradeParticle) upgradeParticle->Play();
}

bool UpgradePad::IsPlayer(const engine::Collider& other) {
  return other.GetComponentInParent<PlayerManager>() != nullptr;
}

void UpgradePad::OnTriggerEnter(engine::Collider& other) {
  if (!IsPlayer(other)) return;
  // With two colliders the count goes 1, 2 on entry and 1, 0 on exit; the panel opens at the first
  // and hides at 0.
  if (inside_++ == 0) UpgradePanel::ShowPanel();
}

void UpgradePad::OnTriggerExit(engine::Collider& other) {
  // An exit without a counted entry is ignored: a count of −1 would make the next entry miss the
  // zero test.
  if (!IsPlayer(other) || inside_ == 0) return;
  if (--inside_ == 0) UpgradePanel::HidePanel();
}

BH_REFLECT(PlayerUpgrade) {
  return engine::TypeBuilder<PlayerUpgrade>("PlayerUpgrade")
      .Field<&PlayerUpgrade::saveKey>("saveKey")
      .Field<&PlayerUpgrade::capacityList>("capacityList")
      .Field<&PlayerUpgrade::stackPlace>("stackPlace")
      .Field<&PlayerUpgrade::capacityText>("capacityText")
      .Field<&PlayerUpgrade::priceList>("priceList")
      .Field<&PlayerUpgrade::cashInventory>("cashInventory")
      .Field<&PlayerUpgrade::upgradeButton>("upgradeButton")
      .Field<&PlayerUpgrade::buttonImage>("buttonImage")
      .Field<&PlayerUpgrade::priceText>("priceText")
      .Field<&PlayerUpgrade::buttonColor>("buttonColor")
      .Field<&PlayerUpgrade::buttonColorDimmed>("buttonColorDimmed")
      .Operation("CapacityButton", &PlayerUpgrade::CapacityButton)
      .Build();
}

BH_REFLECT(PlayerUpgradeEffect) {
  return engine::TypeBuilder<PlayerUpgradeEffect>("PlayerUpgradeEffect")
      .Field<&PlayerUpgradeEffect::playerUpgrade>("playerUpgrade")
      .Field<&PlayerUpgradeEffect::upgradeParticle>("upgradeParticle")
      .Build();
}

BH_REFLECT(UpgradePad) {
  return engine::TypeBuilder<UpgradePad>("UpgradePad").Build();
}
