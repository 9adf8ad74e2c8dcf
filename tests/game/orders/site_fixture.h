#pragma once
// A building site assembled in code as the scenes assemble it: a site root "<name>" with a
// staged model ("Building", one child per stage) and a "Construction" child carrying the
// order manager, the completion handler, the order place with its provider, and the panel
// (uiParent "Panel", code-made element template with a StackTransform). Items are the items
// fixture's templates; the player is a PlayerManager whose pile (StackPlace with a collider)
// and inventory are wired so that takes count out of the inventory.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/anim/animation_curve.h"
#include "engine/storage/analytics.h"
#include "engine/storage/key_value_store.h"
#include "engine/ui/ui_components.h"
#include "game/items/resource_item_name_enum.h"
#include "game/items/resource_items_list.h"
#include "game/lib/inventory/inventory_storing_manager.h"
#include "game/orders/building_create.h"
#include "game/orders/order_completion_building.h"
#include "game/orders/order_completion_normal_building.h"
#include "game/orders/order_manager.h"
#include "game/orders/order_pack.h"
#include "game/orders/order_place.h"
#include "game/orders/order_provider.h"
#include "game/orders/order_ui_manager.h"
#include "game/stacking/resource_inventory.h"
#include "tests/game/items/item_fixture.h"
#include "tests/game/orders/order_fixture.h"

namespace orders_test {

struct Site {
  engine::GameObject* root = nullptr;
  engine::GameObject* construction = nullptr;
  OrderManager* manager = nullptr;
  OrderCompletion* completion = nullptr;
  OrderPlace* place = nullptr;
  OrderProvider* provider = nullptr;
  OrderUIManager* panel = nullptr;
  BuildingCreate* building = nullptr;
  TriggerHelper* placeTrigger = nullptr;
  TriggerHelper* areaTrigger = nullptr;
};

enum class SiteKind { Plain, CashBuilding };

class SiteWorldTest : public items_test::ItemWorldTest {
 protected:
  void SetUp() override {
    ItemWorldTest::SetUp();
    engine::Store::SetCurrent(engine::KeyValueStore::OpenInMemory());
    engine::Analytics::SetCurrent(engine::Analytics::InMemory());
    catalogue = std::make_unique<ResourceItemsList>();
    for (int32_t k = 0; k < kResourceItemNameCount; ++k)
      catalogue->resourceItemsList.emplace_back(
          MakeTemplate(std::string(ToString(static_cast<ResourceItemNameEnum>(k)))));
    packTemplate = world().CreateTemplate("Pack");
    packTemplate->AddComponent<Korvale::Stacking::StackTransform>();
    auto* pack = packTemplate->AddComponent<OrderPack>();
    pack->resourceItemsList = catalogue.get();
    pack->resourceImage = packTemplate->AddComponent<engine::Image>();
    engine::GameObject* amount = world().CreateTemplate("Amount", &packTemplate->transform());
    pack->resourceAmount = amount->AddComponent<engine::Text>();
    pack->anim = packTemplate->AddComponent<engine::Animation>();
    finishedClip.SetName("OrderPack_finished");
    finishedClip.length = 10.0f;
    pack->anim->clips.emplace_back(&finishedClip);
  }
  void TearDown() override {
    engine::Store::SetCurrent(nullptr);
    engine::Analytics::SetCurrent(nullptr);
  }

  ResourceItem* Template(ResourceItemNameEnum kind) const {
    return catalogue->resourceItemsList[static_cast<size_t>(kind)].Get();
  }

  OrderInfo* MakeOrder(std::initializer_list<PartRow> rows) {
    auto order = std::make_unique<OrderInfo>();
    for (const PartRow& row : rows) {
      OrderInfoPart part;
      part.resourceType = row.kind;
      part.resourceCount_default = row.total;
      part.currentResourceCount = row.missing;
      order->orderList.push_back(part);
    }
    orders.push_back(std::move(order));
    return orders.back().get();
  }

  /// The player: vehicle with PlayerManager, pile (2 × 2, capacity) and inventory; with a
  /// `storedAs` key the inventory is stored under it after every change, as the game's
  /// vehicle stores it.
  void MakeVehicle(int capacity = 30, const std::string& storedAs = {}) {
    engine::GameObject* vehicle = MakeInactive("Vehicle");
    player = vehicle->AddComponent<PlayerManager>();
    inventory = vehicle->AddComponent<ResourceInventory>();
    if (!storedAs.empty()) {
      auto* storing = vehicle->AddComponent<Korvale::Inventory::InventoryStoringManager>();
      storing->inventoryPrefsKey = storedAs;
      storing->saveOnInventoryChanges = true;
    }
    pile = MakePile({0, 0, 0}, capacity);
    pileCollider = pile->GetComponent<engine::Collider>();
    player->stackPlace = pile;
    player->resourceInventory = inventory;
    vehicle->SetActive(true);
  }

  /// `count` items of a kind on the vehicle's pile (counted into the inventory).
  void Load(ResourceItemNameEnum kind, int count) {
    for (int i = 0; i < count; ++i)
      pile->AddToStack(Spawn(*Template(kind), {0, 1, 0}));
  }
  void GiveCash(int count) { inventory->Add(Template(ResourceItemNameEnum::cash), count); }
  int Cash() const { return inventory->GetItemAmount(Template(ResourceItemNameEnum::cash)); }
  int OnPile(ResourceItemNameEnum kind) const {
    int n = 0;
    for (const auto& item : pile->stackedItems)
      n += item && item->resourceName == ToString(kind);
    return n;
  }

  /// A site whose objects wake together and start in one frame (as after a scene load).
  /// `stages` stage models; with `wake` false the root stays inactive and nothing starts.
  Site MakeSite(const std::string& name, std::vector<OrderInfo*> list, SiteKind kind,
                float delay = 0.2f, int stages = 5, bool wake = true) {
    Site s;
    s.root = MakeInactive(name);
    engine::GameObject* model = Make("Building", s.root);
    s.building = model->AddComponent<BuildingCreate>();
    for (int i = 0; i < stages; ++i)
      s.building->fbxList.emplace_back(Make("Stage" + std::to_string(i), model));
    s.construction = Make("Construction", s.root);
    s.manager = s.construction->AddComponent<OrderManager>();
    for (OrderInfo* order : list)
      s.manager->orderInfoList.emplace_back(order);
    s.manager->resourceItemsList = catalogue.get();
    s.manager->saveKey = name;
    if (kind == SiteKind::Plain) {
      s.completion = s.construction->AddComponent<OrderCompletion_NormalBuilding>();
    } else {
      auto* building = s.construction->AddComponent<OrderCompletion_Building>();
      building->buildingCreate = s.building;
      s.completion = building;
    }
    s.completion->orderManager = s.manager;
    s.building->orderManager = s.manager;

    engine::GameObject* placeObject = Make("Place", s.construction);
    s.placeTrigger = placeObject->AddComponent<TriggerHelper>();
    s.provider = placeObject->AddComponent<OrderProvider>();
    s.provider->cashResourceItem = Template(ResourceItemNameEnum::cash);
    s.provider->resourceInventory = inventory;
    s.place = placeObject->AddComponent<OrderPlace>();
    s.place->orderCompletion = s.completion;
    s.place->orderResource = s.provider;
    s.place->orderManager = s.manager;
    s.place->triggerHelper = s.placeTrigger;
    s.place->collectDelayCurve = engine::AnimationCurve::Linear(0, delay, 1, delay);

    engine::GameObject* panelObject = Make("OrderPanel", s.construction);
    s.areaTrigger = panelObject->AddComponent<TriggerHelper>();
    s.panel = panelObject->AddComponent<OrderUIManager>();
    engine::GameObject* uiParent = Make("Panel", panelObject);
    uiParent->AddComponent<Korvale::Stacking::StackTransform>();
    s.panel->uiParent = &uiParent->transform();
    s.panel->orderPack = packTemplate->GetComponent<OrderPack>();
    s.panel->orderManager = s.manager;
    s.panel->orderCompletion = s.completion;
    s.panel->areaTrigger = s.areaTrigger;
    s.panel->anim = panelObject->AddComponent<engine::Animation>();
    s.place->orderUIManager = s.panel;
    if (!wake) return s;  // the caller wires more, then activates the root
    s.root->SetActive(true);
    Step(kDt);  // the first frame runs the Starts, as after a scene load
    return s;
  }

  void Enter(const Site& s) { s.placeTrigger->EnterTriggerEvent.Invoke(pileCollider); }
  void Leave(const Site& s) { s.placeTrigger->ExitTriggerEvent.Invoke(pileCollider); }
  static int Missing(const Site& s, size_t part) {
    return s.manager->CurrentOrderInfo()->orderList[part].currentResourceCount;
  }
  std::vector<std::string> DesignEvents() const {
    std::vector<std::string> names;
    for (const auto& e : engine::Analytics::Current().Memory()->Events())
      names.push_back(e.name);
    return names;
  }

  std::unique_ptr<ResourceItemsList> catalogue;
  std::vector<std::unique_ptr<OrderInfo>> orders;
  engine::GameObject* packTemplate = nullptr;
  engine::AnimationClip finishedClip;
  PlayerManager* player = nullptr;
  ResourceInventory* inventory = nullptr;
  StackPlace* pile = nullptr;
  engine::Collider* pileCollider = nullptr;
};

}  // namespace orders_test
