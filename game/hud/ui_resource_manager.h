#pragma once
// The resource counters: one small counter (icon and amount) per resource kind the player
// holds, shown while the amount is above 0 and hidden at 0. Counters are made lazily from the
// `uiResourcePack` template, the first time a kind is held, and never destroyed. At start the
// held kinds get their counters in catalogue order; later kinds join in the order they are
// first gained, and a counter that was hidden comes back at the end of the row. A counter knows
// its kind by name, so there is one per kind for ever, whatever becomes of the items counted.
//
// The counters under `packParent` are placed one after another in child order, each
// `packSpacing` canvas units from the previous one (a column by default), skipping hidden ones.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"
#include "engine/math/math.h"

namespace engine {
class Image;
class Text;
class RectTransform;
}  // namespace engine

class ResourceItem;
class ResourceInventory;
class ResourceItemsList;

class UIResourcePack : public engine::Component {
  BH_OBJECT(UIResourcePack, engine::Component)

  engine::Ref<engine::Image> icon;
  engine::Ref<engine::Text> amountText;

  /// Copies this template under `parent` for `item`'s kind, counted in `inventory`.
  UIResourcePack* Create(ResourceItem* item, ResourceInventory* inventory,
                         engine::Transform* parent);
  /// Shows the current amount; hides the counter at 0 (a hidden counter returning is moved to
  /// the end of the row first).
  void Refresh();

  /// The kind's resource name, taken from the item it was made for; empty without one.
  const std::string& itemName() const { return kindName_; }

 private:
  // The kind by name, not by the item: the item that made the counter (a collected cash item)
  // may be destroyed right after, and the counter stays that kind's for ever.
  std::string kindName_;
  engine::Ref<ResourceInventory> resourceInventory;
};

class UIResourceManager : public engine::Component {
  BH_OBJECT(UIResourceManager, engine::Component)

  engine::Ref<UIResourcePack> uiResourcePack;
  engine::Ref<engine::Transform> packParent;
  engine::Ref<ResourceInventory> resourceInventory;
  engine::Ref<ResourceItemsList> resourceItemsList;
  /// Offset from one shown counter to the next, canvas units.
  engine::Vector2 packSpacing{0, -64};
  /// Kinds that get no counter (cash: the HUD's cash text shows it).
  std::vector<std::string> hiddenKinds;

  void Awake() override;
  void Start() override;
  void OnResourceChange(ResourceItem* item, int changeAmount);

  const std::vector<engine::Ref<UIResourcePack>>& Packs() const { return uiResourcePackList; }

 private:
  void LayoutRow();

  std::vector<engine::Ref<UIResourcePack>> uiResourcePackList;
};
