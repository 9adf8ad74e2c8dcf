/*
 * Ties item views to a live inventory and routes its count changes to them by item name. Start
 * subscribes to the inventory, then registers each view through AddItemUI and hands it the present
 * count; OnUpdateValue later finds the view in the same map. Names without a view are ignored.
 */
#include "game/lib/inventory/inventory_ui_manager.h"

#include "engine/log/log.h"

namespace Korvale::Inventory {

void InventoryUIManager::Start() {
  Inventory* inventory = m_inventory();
  if (inventory == nullptr) {
    engine::log::Error("inventory: {0} on '{1}' has no inventory to show", Type().name,
                       gameObject().Name());
    return;
  }
  inventory->ItemValueChangedEvent.Add(this, &InventoryUIManager::OnUpdateValue);
  for (size_t i = 0; i < inventoryItemUIs.size(); ++i) {
    InventoryItemUI* view = inventoryItemUIs[i].Get();
    if (view == nullptr) continue;
    if (!AddItemUI(*view)) continue;
    // Starts at zero so that the view gets a defined count even if HasItem writes none.
    int32_t amount = 0;
    inventory->HasItem(view->InventoryItem()->ItemName(), amount);
    view->OnInit(amount);
  }
}

bool InventoryUIManager::AddItemUI(InventoryItemUI& itemUI) {
  const IInventoryItem* item = itemUI.InventoryItem();
  if (item == nullptr) {
    engine::log::Error("inventory: {0} on '{1}': the view on '{2}' shows no item", Type().name,
                       gameObject().Name(), itemUI.gameObject().Name());
    return false;
  }
  // try_emplace leaves an existing entry alone, so on a duplicate `it` is the first view, which
  // the message below names.
  auto [it, inserted] = itemUIs.try_emplace(item->ItemName(), itemUI);
  if (!inserted) {
    engine::log::Error(
        "inventory: {0} on '{1}': the view on '{2}' shows '{3}', already shown by the view on "
        "'{4}'; keeping the first",
        Type().name, gameObject().Name(), itemUI.gameObject().Name(), item->ItemName(),
        it->second ? it->second->gameObject().Name() : std::string("(destroyed)"));
  }
  return inserted;
}

void InventoryUIManager::OnUpdateValue(const std::string& itemName, int32_t oldValue,
                                       int32_t newValue, engine::Transform* originTransform) {
  auto it = itemUIs.find(itemName);
  if (it == itemUIs.end()) return;
  // The view may have been destroyed since it was bound; its entry stays in the map and is passed
  // over here.
  if (InventoryItemUI* view = it->second.Get())
    view->OnValueUpdated(oldValue, newValue, originTransform);
}

BH_REFLECT(InventoryUIManager) {
  return engine::TypeBuilder<InventoryUIManager>("InventoryUIManager")
      .Required<&InventoryUIManager::inventoryItemUIs>("inventoryItemUIs")
      .Build();
}

}  // namespace Korvale::Inventory
