/*
 * Keeps a row of counters, one per kind of item, in step with an inventory. The manager hears each
 * change, finds the pack with the item's name or clones one from the template, and then lays out
 * the visible packs. A pack reads its amount from the inventory at each refresh and hides itself
 * at zero, so it can be reused when the kind returns.
 */
#include "game/hud/ui_resource_manager.h"

#include <string>

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/ui/ui_components.h"
#include "game/items/resource_item.h"
#include "game/items/resource_items_list.h"
#include "game/stacking/resource_inventory.h"

UIResourcePack* UIResourcePack::Create(ResourceItem* item, ResourceInventory* inventory,
                                       engine::Transform* parent) {
  // Called on the template: this object is what gets cloned, and the clone is then filled in.
  UIResourcePack* pack = world().Instantiate(*this, parent);
  if (!pack) return nullptr;
  pack->kindName_ = item ? item->resourceName : std::string();
  pack->resourceInventory = inventory;
  if (pack->icon && item) pack->icon->sprite = item->resourceIcon;
  pack->Refresh();
  return pack;
}

void UIResourcePack::Refresh() {
  // A hidden pack moves to the end, so a kind that returns joins the row last, while a visible
  // pack keeps its place. This must come before SetActive, which changes the state tested here.
  if (!gameObject().activeSelf()) transform().SetAsLastSibling();
  const ResourceInventory* inventory = resourceInventory.Get();
  const int amount = inventory ? inventory->GetItemAmount(itemName()) : 0;
  gameObject().SetActive(amount > 0);
  if (amountText) amountText->text = std::to_string(amount);
}

void UIResourceManager::Awake() {
  if (resourceInventory)
    resourceInventory->OnResourceChangeEvent.Add(this, &UIResourceManager::OnResourceChange);
  else
    engine::log::Error("hud: UIResourceManager on '{0}' has no resourceInventory",
                       gameObject().Name());
}

void UIResourceManager::Start() {
  // Hides whatever already sits under the parent; the loop below brings up packs for the kinds in
  // stock.
  if (engine::Transform* parent = packParent.Get())
    for (int i = 0; i < parent->childCount(); ++i)
      parent->GetChild(i)->gameObject().SetActive(false);
  if (!resourceItemsList || !resourceInventory) return;
  // The change is passed as 0 because it is ignored: packs read the amount itself. Kinds not held
  // get no pack until they first change.
  for (const auto& item : resourceItemsList->AllResourceItems())
    if (item && resourceInventory->GetItemAmount(item->resourceName) > 0)
      OnResourceChange(item.Get(), 0);
}

void UIResourceManager::OnResourceChange(ResourceItem* item, int /*changeAmount*/) {
  if (!item) return;
  for (const std::string& hidden : hiddenKinds)
    if (hidden == item->resourceName) return;
  for (const auto& pack : uiResourcePackList) {
    if (pack && pack->itemName() == item->resourceName) {
      pack->Refresh();
      LayoutRow();
      return;
    }
  }
  if (!uiResourcePack) {
    engine::log::Error("hud: UIResourceManager on '{0}' has no uiResourcePack template",
                       gameObject().Name());
    return;
  }
  uiResourcePackList.push_back(
      uiResourcePack->Create(item, resourceInventory.Get(), packParent.Get()));
  LayoutRow();
}

void UIResourceManager::LayoutRow() {
  engine::Transform* parent = packParent.Get();
  if (!parent) return;
  int shown = 0;
  for (int i = 0; i < parent->childCount(); ++i) {
    engine::GameObject& child = parent->GetChild(i)->gameObject();
    // Hidden children take no slot: with a spacing of (100, 0) and the second of three hidden, the
    // others sit at 0 and 100.
    if (!child.activeSelf()) continue;
    if (auto* rect = child.GetComponent<engine::RectTransform>())
      rect->anchoredPosition = packSpacing * static_cast<float>(shown);
    ++shown;
  }
}

BH_REFLECT(UIResourcePack) {
  return engine::TypeBuilder<UIResourcePack>("UIResourcePack")
      .Field<&UIResourcePack::icon>("icon")
      .Field<&UIResourcePack::amountText>("amountText")
      .Build();
}

BH_REFLECT(UIResourceManager) {
  return engine::TypeBuilder<UIResourceManager>("UIResourceManager")
      .Field<&UIResourceManager::uiResourcePack>("uiResourcePack")
      .Field<&UIResourceManager::packParent>("packParent")
      .Field<&UIResourceManager::resourceInventory>("resourceInventory")
      .Field<&UIResourceManager::resourceItemsList>("resourceItemsList")
      .Field<&UIResourceManager::hiddenKinds>("hiddenKinds")
      .Field<&UIResourceManager::packSpacing>("packSpacing")
      .Build();
}
