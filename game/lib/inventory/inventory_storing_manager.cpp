/*
 * Moves item counts between an Inventory and the key-value store as JSON text. LoadValue and
 * SaveValue both pass CanStore first, so a missing key or inventory turns them into no-ops. Change
 * events arrive at OnInventoryChanged, which saves at once, drops the event during a load, or
 * leaves a mark for EndChanges while changes are held.
 */
#include "game/lib/inventory/inventory_storing_manager.h"

#include <optional>
#include <string_view>
#include <utility>

#include "engine/log/log.h"
#include "engine/storage/json_util.h"
#include "engine/storage/key_value_store.h"

namespace Korvale::Inventory {

namespace {

// Enough of an unreadable stored text to recover it by hand from the log.
constexpr size_t kMaxLoggedText = 400;

std::string Excerpt(std::string_view text) {
  if (text.size() <= kMaxLoggedText) return std::string(text);
  // A text of exactly 400 bytes is logged whole; one of 401 becomes its first 400 plus "...", 403
  // in all.
  return std::string(text.substr(0, kMaxLoggedText)) + "...";
}

}  // namespace

void InventoryStoringManager::Awake() {
  m_inventory = GetComponent<Inventory>();
  if (saveOnInventoryChanges && m_inventory) {
    m_inventory->ItemValueChangedEvent.Add(this, &InventoryStoringManager::OnInventoryChanged);
  }
  LoadValue();
}

void InventoryStoringManager::OnDestroy() {
  SaveValue();
  if (saveOnInventoryChanges && m_inventory) {
    m_inventory->ItemValueChangedEvent.Remove(this, &InventoryStoringManager::OnInventoryChanged);
  }
}

void InventoryStoringManager::OnApplicationPause(bool paused) {
  if (paused) SaveValue();
}

void InventoryStoringManager::OnApplicationQuit() {
  SaveValue();
}

void InventoryStoringManager::LoadValue() {
  if (!CanStore("load")) return;
  if (!engine::Store::HasKey(inventoryPrefsKey)) return;
  const std::string text = engine::Store::GetString(inventoryPrefsKey);
  std::optional<engine::IntMap> counts = engine::ParseIntMap(text);
  if (!counts) {
    // Remembered so that the first successful save can report that it replaced this text.
    storedTextUnreadable_ = true;
    engine::log::Warning(
        "inventory: the stored value under '{0}' is not a JSON object of item counts; loaded "
        "nothing (stored text: '{1}')",
        inventoryPrefsKey, Excerpt(text));
    return;
  }
  // One save after the whole load rather than one per entry, so the store never holds a
  // partly loaded state.
  loading_ = true;
  for (const auto& [name, count] : *counts)
    m_inventory->Add(name, count);
  loading_ = false;
  // Loading adds to what is held, so the sums can differ from the stored text: 2 held plus 3
  // stored is written back as 5.
  if (saveOnInventoryChanges && !counts->empty()) SaveValue();
}

void InventoryStoringManager::SaveValue() {
  if (!CanStore("save")) return;
  engine::WriteIntMap(m_inventory->InventoryItems().Entries(), saveText_);
  // Returning here keeps storedTextUnreadable_ set, so the replacement is reported only once a
  // write has succeeded.
  if (!engine::Store::SetString(inventoryPrefsKey, saveText_)) return;  // the store logged why
  if (storedTextUnreadable_) {
    storedTextUnreadable_ = false;
    engine::log::Warning(
        "inventory: replaced the unreadable stored value under '{0}' with the current counts",
        inventoryPrefsKey);
  }
}

void InventoryStoringManager::OnInventoryChanged(const std::string& /*itemName*/,
                                                 int32_t /*oldValue*/, int32_t /*newValue*/,
                                                 engine::Transform* /*originTransform*/) {
  // Tested before the hold, so entries added by a load don't mark a held change either; LoadValue
  // does its own save.
  if (loading_) return;
  if (heldChanges_ > 0) {
    changedWhileHeld_ = true;
    return;
  }
  SaveValue();
}

void InventoryStoringManager::EndChanges() {
  // After two BeginChanges the first EndChanges goes from 2 to 1 and returns, the second reaches 0
  // and goes on. A surplus call stops at the zero test, so the counter never turns negative.
  if (heldChanges_ == 0 || --heldChanges_ > 0) return;
  // The mark is cleared before saving, so the next hold starts without it; a hold with no changes
  // writes nothing.
  if (std::exchange(changedWhileHeld_, false)) SaveValue();
}

bool InventoryStoringManager::CanStore(const char* operation) {
  const char* problem = inventoryPrefsKey.empty() ? "has an empty 'inventoryPrefsKey'"
                        : !m_inventory            ? "finds no Inventory on its object"
                                                  : nullptr;
  if (problem == nullptr) return true;
  // Load and save share this flag: after a load has reported the problem, later failing saves stay
  // silent.
  if (!reportedUnusable_) {
    reportedUnusable_ = true;
    engine::log::Error("inventory: InventoryStoringManager on '{0}' {1}; cannot {2} the inventory",
                       gameObject().Name(), problem, operation);
  }
  return false;
}

BH_REFLECT(InventoryStoringManager) {
  return engine::TypeBuilder<InventoryStoringManager>("InventoryStoringManager")
      .Field<&InventoryStoringManager::inventoryPrefsKey>("inventoryPrefsKey")
      .Field<&InventoryStoringManager::saveOnInventoryChanges>("saveOnInventoryChanges")
      .Build();
}

}  // namespace Korvale::Inventory
