#pragma once
// InventoryStoringManager: keeps the Inventory on the same object in the key-value store, as
// one compact JSON object of item name to count under `inventoryPrefsKey`, members in the
// inventory's order, zero counts included: {"brick":3,"log":0,"cash":120}.
//
// At creation it finds the inventory (add the Inventory first), subscribes a save-after-every-
// change handler when `saveOnInventoryChanges` is set, then loads: stored counts are added onto
// the held ones, with one save after the load instead of one per entry. It saves at
// destruction, when the app is paused and when it quits.
//
// Stored text that does not parse loads nothing and is reported once with the key and the text;
// the next save then replaces it with the counts in memory, reported once more.
#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"
#include "game/lib/inventory/inventory.h"

namespace Korvale::Inventory {

class InventoryStoringManager : public engine::Component {
  BH_OBJECT(InventoryStoringManager, engine::Component)

  /// Designer input: the store key. Public so that the reflection table can list it. An empty
  /// key is a configuration error: nothing is loaded or stored.
  std::string inventoryPrefsKey;
  /// Designer input: also store after every change of a count.
  bool saveOnInventoryChanges = false;

  void Awake() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

  /// Adds the stored counts onto the inventory's. No stored value: nothing happens.
  virtual void LoadValue();
  /// Writes the inventory's counts under the key.
  virtual void SaveValue();

  /// Between BeginChanges and EndChanges (they nest) the changes are saved once, at the
  /// outermost EndChanges, instead of once each: a caller that changes many names at once (a
  /// restore dropping thousands of stored names) then writes the whole inventory once, not once
  /// per name. Only matters with `saveOnInventoryChanges`.
  void BeginChanges() { ++heldChanges_; }
  void EndChanges();

 protected:
  /// The Inventory on the same object, found at creation.
  engine::Ref<Inventory> m_inventory;

 private:
  void OnInventoryChanged(const std::string& itemName, int32_t oldValue, int32_t newValue,
                          engine::Transform* originTransform);
  // False, with an error line once, when there is no key or no inventory to store.
  bool CanStore(const char* operation);

  // The text of the last save, kept so that saving after every change reuses its storage.
  std::string saveText_;
  bool reportedUnusable_ = false;
  bool storedTextUnreadable_ = false;
  bool loading_ = false;
  int heldChanges_ = 0;
  bool changedWhileHeld_ = false;
};

}  // namespace Korvale::Inventory
