#pragma once
// Test ground for orders: a fresh in-memory store per test, a code-made catalogue with one
// template per kind, order assets built from (kind, total, missing) rows, and sites made of a
// parent object with an OrderManager child, as the scenes build them.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/storage/key_value_store.h"
#include "game/items/resource_item.h"
#include "game/items/resource_item_name_enum.h"
#include "game/items/resource_items_list.h"
#include "game/orders/order_info.h"
#include "game/orders/order_manager.h"
#include "tests/support/world_fixture.h"

namespace orders_test {

struct PartRow {
  ResourceItemNameEnum kind;
  int32_t total;
  int32_t missing;
};

class OrderWorldTest : public testkit::WorldTest {
 protected:
  OrderWorldTest() {
    engine::Store::SetCurrent(engine::KeyValueStore::OpenInMemory());
    catalogue = std::make_unique<ResourceItemsList>();
    for (int32_t k = 0; k < kResourceItemNameCount; ++k) {
      const std::string_view name = ToString(static_cast<ResourceItemNameEnum>(k));
      engine::GameObject* root = world().CreateTemplate(std::string(name));
      auto* item = root->AddComponent<ResourceItem>();
      item->resourceName = std::string(name);
      catalogue->resourceItemsList.emplace_back(item);
    }
  }
  ~OrderWorldTest() override { engine::Store::SetCurrent(nullptr); }

  ResourceItem* Template(ResourceItemNameEnum kind) const {
    return catalogue->resourceItemsList[static_cast<size_t>(kind)].Get();
  }

  /// An order asset owned by the test.
  OrderInfo* MakeOrder(std::initializer_list<PartRow> rows, const std::string& name = "order") {
    auto order = std::make_unique<OrderInfo>();
    order->SetName(name);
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

  /// A site object "<site>" with a child "OrderManager" that wakes (and loads) at once.
  OrderManager* MakeManager(const std::vector<OrderInfo*>& list, const std::string& saveKey,
                            bool repeatable = false, const std::string& site = "Site") {
    engine::GameObject* siteObject = Make(site);
    engine::GameObject* go = MakeInactive("OrderManager", siteObject);
    auto* manager = go->AddComponent<OrderManager>();
    for (OrderInfo* order : list)
      manager->orderInfoList.emplace_back(order);
    manager->resourceItemsList = catalogue.get();
    manager->saveKey = saveKey;
    manager->isOrderRepeatable = repeatable;
    go->SetActive(true);
    return manager;
  }

  /// Delivers `count` items to part `index` as the order place does: lowers the missing
  /// count, then reports the step.
  static void Deliver(OrderManager& manager, size_t index, int32_t count) {
    manager.CurrentOrderInfo()->orderList[index].currentResourceCount -= count;
    manager.OnResourceRecieved(manager.CurrentOrderInfo());
  }
  /// Delivers everything missing in one step and reports the completion.
  static void Finish(OrderManager& manager) {
    for (OrderInfoPart& part : manager.CurrentOrderInfo()->orderList)
      part.currentResourceCount = 0;
    manager.OnResourceRecieved(manager.CurrentOrderInfo());
    manager.OnOrderCompletion(manager.CurrentOrderInfo());
  }

  static std::string Stored(const std::string& key) { return engine::Store::GetString(key); }
  static int32_t StoredLevel(const std::string& saveKey) {
    return engine::Store::GetInt(saveKey + "_level", 1);
  }

  std::unique_ptr<ResourceItemsList> catalogue;
  std::vector<std::unique_ptr<OrderInfo>> orders;
};

}  // namespace orders_test
