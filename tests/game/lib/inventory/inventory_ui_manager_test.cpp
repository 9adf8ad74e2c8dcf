/*
 * Runs an InventoryUIManager against a real Inventory and checks which calls reach its views. The
 * fixture puts one inventory on a player object; views that log their calls as text are handed to
 * a manager, which binds them during the next Step. Counts present by then therefore arrive as an
 * init, and later changes arrive as updates. The logs are compared whole, so a missing, extra or
 * reordered call fails the test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/lib/inventory/inventory.h"
#include "game/lib/inventory/inventory_item_ui.h"
#include "game/lib/inventory/inventory_ui_manager.h"
#include "tests/support/world_fixture.h"

using Korvale::Inventory::IInventoryItem;
using Korvale::Inventory::Inventory;
using Korvale::Inventory::InventoryItemUI;
using Korvale::Inventory::InventoryUIManager;
using Lines = std::vector<std::string>;

namespace {

// The name is a plain field because the component is created first and named afterwards; ItemName
// hands out a reference to it, so it lives as long as the view.
struct NamedItem : IInventoryItem {
  std::string name;
  const std::string& ItemName() const override { return name; }
};

// Notes every call it gets as text.
class NoteItemUI : public InventoryItemUI {
  BH_OBJECT(NoteItemUI, InventoryItemUI)
  NamedItem item;
  Lines notes;

  const IInventoryItem* InventoryItem() const override { return &item; }
  // A null origin adds no suffix, so "update 2->1" also shows that no origin was passed, while
  // "update 0->2 from market" names the object that was.
  void OnValueUpdated(int32_t oldValue, int32_t newValue, engine::Transform* origin) override {
    notes.push_back("update " + std::to_string(oldValue) + "->" + std::to_string(newValue) +
                    (origin ? " from " + origin->gameObject().Name() : ""));
  }
  void OnInit(int32_t itemValue) override { notes.push_back("init " + std::to_string(itemValue)); }
};
BH_REFLECT(NoteItemUI) {
  return engine::TypeBuilder<NoteItemUI>("NoteItemUI").Build();
}

class FixedInventoryUIManager : public InventoryUIManager {
  BH_OBJECT(FixedInventoryUIManager, InventoryUIManager)
  engine::Ref<Inventory> target;
  // Replaces the inventory lookup with a field, so a test picks the inventory and can clear it to
  // get the null case.
  Inventory* m_inventory() const override { return target.Get(); }
};
BH_REFLECT(FixedInventoryUIManager) {
  return engine::TypeBuilder<FixedInventoryUIManager>("FixedInventoryUIManager").Build();
}

class InventoryUIManagerTest : public testkit::WorldTest {
 protected:
  InventoryUIManagerTest() { inventory = Make("player")->AddComponent<Inventory>(); }

  NoteItemUI* View(const std::string& objectName, const std::string& itemName) {
    auto* view = Make(objectName)->AddComponent<NoteItemUI>();
    view->item.name = itemName;
    return view;
  }
  // The target and the views are filled in after AddComponent, which is early enough because
  // binding waits for the first Step. The views keep the order given here, and that order decides
  // which one wins when two share a name.
  FixedInventoryUIManager* Manager(const std::vector<NoteItemUI*>& views) {
    auto* manager = Make("hud")->AddComponent<FixedInventoryUIManager>();
    manager->target = inventory;
    for (NoteItemUI* v : views)
      manager->inventoryItemUIs.push_back(v);
    return manager;
  }

  Inventory* inventory = nullptr;
};

TEST_F(InventoryUIManagerTest, BeforeTheFirstFrameViewsAreBoundAndInitialisedWithTheirCounts) {
  inventory->Add("brick", 3);
  inventory->Add("log", 2);
  // Taking out both logs leaves a count of 0, so an emptied item and one never added ("cash") must
  // both start with "init 0".
  inventory->Remove("log", 2);
  NoteItemUI* brick = View("brickView", "brick");
  NoteItemUI* log = View("logView", "log");
  NoteItemUI* cash = View("cashView", "cash");
  FixedInventoryUIManager* manager = Manager({brick, log, cash});
  EXPECT_TRUE(brick->notes.empty());

  Step();
  EXPECT_EQ(brick->notes, (Lines{"init 3"}));
  EXPECT_EQ(log->notes, (Lines{"init 0"}));
  EXPECT_EQ(cash->notes, (Lines{"init 0"}));
  // Views are registered whatever their count: three entries, although only brick has any items.
  EXPECT_EQ(manager->itemUIs.size(), 3u);
  EXPECT_EQ(manager->itemUIs.at("log").Get(), log);
}

TEST_F(InventoryUIManagerTest, ChangesAreForwardedToTheViewOfTheSameName) {
  NoteItemUI* brick = View("brickView", "brick");
  NoteItemUI* log = View("logView", "log");
  Manager({brick, log});
  Step();
  engine::Transform* origin = &Make("market")->transform();

  inventory->Add("log", 2, origin);
  inventory->Add("stone", 1);  // no view: nothing
  // Passes no origin, unlike the first Add, so its update must carry no "from" part.
  inventory->Remove("log", 1);

  EXPECT_EQ(log->notes, (Lines{"init 0", "update 0->2 from market", "update 2->1"}));
  EXPECT_EQ(brick->notes, (Lines{"init 0"}));
}

TEST_F(InventoryUIManagerTest, ASecondViewOfTheSameNameIsReportedAndLeftUnbound) {
  inventory->Add("brick", 1);
  NoteItemUI* first = View("first", "brick");
  NoteItemUI* second = View("second", "brick");
  FixedInventoryUIManager* manager = Manager({first, second});
  Step();
  // This change, 1 to 2, comes after binding; it would show up on the second view if that one were
  // listening too.
  inventory->Add("brick", 1);

  EXPECT_EQ(first->notes, (Lines{"init 1", "update 1->2"}));
  EXPECT_TRUE(second->notes.empty());
  EXPECT_EQ(manager->itemUIs.size(), 1u);
  EXPECT_EQ(log().Texts(),
            (Lines{"inventory: FixedInventoryUIManager on 'hud': the view on 'second' shows "
                   "'brick', already shown by the view on 'first'; keeping the first"}));
}

// An empty view slot is refused at load (a required list); one made in code is skipped.
TEST_F(InventoryUIManagerTest, MissingViewIsSkippedMissingInventoryIsReported) {
  NoteItemUI* brick = View("brickView", "brick");
  FixedInventoryUIManager* manager = Manager({brick});
  // The null goes in front, so the manager has to get past it to reach the brick view.
  manager->inventoryItemUIs.insert(manager->inventoryItemUIs.begin(), nullptr);
  Step();
  EXPECT_EQ(brick->notes, (Lines{"init 0"}));

  FixedInventoryUIManager* orphan = Manager({});
  // Both managers are created on objects named "hud"; the new name ties the expected message to
  // this one.
  orphan->gameObject().SetName("orphanHud");
  orphan->target = nullptr;
  Step();
  // Comparing the whole log also proves that the skipped null slot reported nothing in the earlier
  // Step.
  EXPECT_EQ(log().Texts(),
            (Lines{"inventory: FixedInventoryUIManager on 'orphanHud' has no inventory to show"}));
}

}  // namespace
