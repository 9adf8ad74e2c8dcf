// The vehicle's pile rebuilt at start from the player's inventory: what fits is placed
// straight into slots without counting twice, the rest leaves the inventory with a warning,
// so pile and inventory agree whatever the stored counts were.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/log/log.h"
#include "engine/storage/key_value_store.h"
#include "game/items/resource_items_list.h"
#include "game/lib/inventory/inventory_storing_manager.h"
#include "game/stacking/resource_inventory.h"
#include "game/vehicle/pile_restore.h"
#include "tests/game/items/item_fixture.h"

// The vehicle's storing component, counting its saves.
class CountingStore : public Korvale::Inventory::InventoryStoringManager {
  BH_OBJECT(CountingStore, Korvale::Inventory::InventoryStoringManager)

 public:
  // Counts the call, then forwards to the base so the real write still happens; the many-names
  // test reads the saved text back from the store.
  void SaveValue() override {
    ++saves;
    InventoryStoringManager::SaveValue();
  }
  int saves = 0;
};

BH_REFLECT(CountingStore) {
  return engine::TypeBuilder<CountingStore>("CountingStore").Build();
}

namespace {

using Counts = std::map<std::string, int32_t>;

class PileRestoreTest : public items_test::ItemWorldTest {
 protected:
  void SetUp() override {
    ItemWorldTest::SetUp();
    // SetUp is also called by hand for each case of the table test, so the list is made anew
    // instead of appended to: its templates belong to the world they were created in.
    catalogue_ = std::make_unique<ResourceItemsList>();
    for (const char* kind : {"brick", "stone", "log", "woodPlank", "cash"})
      catalogue_->resourceItemsList.push_back(MakeTemplate(kind));
  }

  /// A vehicle holding `stored` in its inventory (as its storing component loads it) with a
  /// pile of `capacity`; the refill runs before the first frame.
  void Run(const std::vector<std::pair<std::string, int32_t>>& stored, int32_t capacity,
           const std::function<void(engine::GameObject&)>& more = {}) {
    // The vehicle stays inactive while it is wired, so its components first run with every
    // reference and count in place.
    engine::GameObject* vehicle = MakeInactive("Vehicle");
    inventory_ = vehicle->AddComponent<ResourceInventory>();
    // Runs after the inventory exists but before any count is added, and while the vehicle is
    // still inactive, so a component added here is fully set up before activation.
    if (more) more(*vehicle);
    // Counts go in one by one in the order given, which matters once the pile is too small:
    // earlier names get the slots first.
    for (const auto& [name, count] : stored)
      inventory_->Add(name, count);
    engine::GameObject* pileObject = Make("Pile", vehicle);
    pile_ = pileObject->AddComponent<StackPlace>();
    pile_->rows = 2;
    pile_->cols = 2;
    pile_->maxCapacity = capacity;
    // The player and the restore component share one pile and one inventory, so a count made
    // through either shows up in the same place.
    auto* player = vehicle->AddComponent<PlayerManager>();
    player->stackPlace = pile_;
    player->resourceInventory = inventory_;
    restore_ = vehicle->AddComponent<PileRestore>();
    restore_->stackPlace = pile_;
    restore_->resourceInventory = inventory_;
    restore_->resourceItemsList = catalogue_.get();
    vehicle->SetActive(true);
    // One frame is enough for the refill; the tests look at the pile and the log straight after
    // it.
    Step(kDt);
  }

  // Tallies the items really in the pile by resource name, skipping empty references. A kind with
  // no item has no entry, so the result can be compared with an expected map directly.
  Counts PileKinds() const {
    Counts kinds;
    for (const engine::Ref<ResourceItem>& item : pile_->stackedItems)
      if (item) ++kinds[item->resourceName];
    return kinds;
  }
  Counts Carried() const {
    Counts counts;
    // Dropped names stay in the inventory as entries at 0, and cash never becomes an item in the
    // pile. Leaving both out makes this map comparable with PileKinds.
    for (const auto& [name, count] : inventory_->InventoryItems().Entries())
      if (name != "cash" && count != 0) counts[name] = count;
    return counts;
  }
  /// Lines that hold `part`.
  int Logged(const std::string& part) {
    // Counts lines, not occurrences, so an expected 1 also proves that the message was not
    // repeated.
    int n = 0;
    for (const std::string& line : log().Texts())
      if (line.find(part) != std::string::npos) ++n;
    return n;
  }

  // Owned by the fixture, while the pointers below are set by Run and refer to components of the
  // current world. They are stale once that world is replaced, until Run is called again.
  std::unique_ptr<ResourceItemsList> catalogue_;
  ResourceInventory* inventory_ = nullptr;
  StackPlace* pile_ = nullptr;
  PileRestore* restore_ = nullptr;
};

TEST_F(PileRestoreTest, StoredCountsBecomeThePileAndTheInventoryAgrees) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, int32_t>> stored;
    int32_t capacity;
    Counts pile;
    const char* logged;  // a text the log must hold, or nullptr for no PileRestore line
  };
  // With capacity 5, four logs leave one slot, so one of three bricks is placed and 2 are dropped.
  // In the case of several unknown names the total is 2 + 1 + 3 = 6; 'Brick' is among them because
  // names match by exact case.
  const Case cases[] = {
      {"all fit, cash stays a count",
       {{"log", 2}, {"brick", 1}, {"cash", 50}},
       5,
       {{"log", 2}, {"brick", 1}},
       nullptr},
      {"filled to capacity in the stored order",
       {{"log", 4}, {"brick", 3}},
       5,
       {{"log", 4}, {"brick", 1}},
       "dropped 2 stored 'brick': beyond the pile's capacity"},
      {"a kind after a full pile",
       {{"stone", 5}, {"woodPlank", 2}},
       5,
       {{"stone", 5}},
       "dropped 2 stored 'woodPlank': beyond the pile's capacity"},
      {"an unknown name",
       {{"gold", 2}, {"log", 1}},
       5,
       {{"log", 1}},
       "dropped 2 stored 'gold': not in the item catalogue"},
      {"several unknown names, said in one line",
       {{"gold", 2}, {"log", 1}, {"Brick", 1}, {"silver", 3}},
       5,
       {{"log", 1}},
       "dropped 6 stored items of 3 names not in the item catalogue: 'gold', 'Brick', "
       "'silver'"},
      {"a negative count",
       {{"log", -2}, {"brick", 1}},
       5,
       {{"brick", 1}},
       "stored count -2 of 'log' is negative"},
      {"nothing stored", {}, 5, {}, nullptr},
      {"a pile lowered to nothing", {{"log", 1}}, 0, {}, "dropped 1 stored 'log'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log().Clear();
    // Each case gets its own world, so no vehicle or pile of the previous case remains. SetUp must
    // follow at once to build the ground and the templates in the new world.
    world_ = std::make_unique<engine::World>();
    SetUp();
    // Carried leaves cash out, so its amount is checked separately; it is 0 when the case stores
    // none.
    int32_t cash = 0;
    for (const auto& [name, count] : c.stored)
      if (name == "cash") cash = count;
    Run(c.stored, c.capacity);
    EXPECT_EQ(PileKinds(), c.pile);
    // If placing an item also added it to the inventory, two stored logs would read 4 here while
    // the pile held 2.
    EXPECT_EQ(Carried(), c.pile) << "the inventory matches the pile, counted once";
    EXPECT_EQ(inventory_->GetItemAmount("cash"), cash);
    if (c.logged) {
      EXPECT_EQ(Logged(c.logged), 1) << c.logged;
    } else {
      EXPECT_EQ(Logged("PileRestore"), 0);
    }
  }
}

// Thousands of stored names the catalogue does not know (a damaged or foreign save): one line
// names the first few, the store is written once for the whole restore (not once per name,
// each a write of the whole inventory), and the known kinds are restored as usual.
TEST_F(PileRestoreTest, ThousandsOfUnknownNamesAreOneLineAndOneSave) {
  std::vector<std::pair<std::string, int32_t>> stored = {{"log", 2}};
  // Counts alternate between 1 and 2, so 3000 names hold 1500 × 1 + 1500 × 2 = 4500 items, the
  // total expected in the log line.
  for (int i = 0; i < 3000; ++i)
    stored.emplace_back("junk" + std::to_string(i), 1 + i % 2);
  CountingStore* storing = nullptr;
  Run(stored, 5, [&](engine::GameObject& vehicle) {
    storing = vehicle.AddComponent<CountingStore>();
    storing->inventoryPrefsKey = "PlayerInventory";
    // With saving on every change, zeroing the unknown names one at a time would show up as
    // thousands of saves.
    storing->saveOnInventoryChanges = true;
  });
  ASSERT_NE(storing, nullptr);
  EXPECT_EQ(storing->saves, 1);
  EXPECT_EQ(PileKinds(), (Counts{{"log", 2}}));
  EXPECT_EQ(Carried(), (Counts{{"log", 2}}));
  EXPECT_EQ(Logged("PileRestore"), 1);
  // Five names are spelled out and the other 3000 - 5 = 2995 are only counted.
  EXPECT_EQ(Logged("dropped 4500 stored items of 3000 names not in the item catalogue: 'junk0', "
                   "'junk1', 'junk2', 'junk3', 'junk4' and 2995 more"),
            1);
  EXPECT_EQ(Logged("can't find item"), 0);
  // What the store holds agrees with the pile: every unknown name at 0.
  const std::string saved = engine::Store::GetString("PlayerInventory");
  EXPECT_NE(saved.find("\"log\":2"), std::string::npos);
  EXPECT_NE(saved.find("\"junk2999\":0"), std::string::npos);
  // 2999 is odd, so its stored count was 2; finding that value would mean the save was written
  // before the name was zeroed.
  EXPECT_EQ(saved.find("\"junk2999\":2"), std::string::npos);
}

TEST_F(PileRestoreTest, ItemsArePlacedStraightIntoTheirSlotsAndStayThere) {
  Run({{"brick", 2}, {"log", 1}}, 4);
  ASSERT_EQ(pile_->UsedCapacity(), 3);
  // World positions right after the restore, in pile order, to compare with the same indices
  // later.
  std::vector<engine::Vector3> seated;
  for (const engine::Ref<ResourceItem>& ref : pile_->stackedItems) {
    ResourceItem* item = ref.Get();
    Korvale::Stacking::StackTransform* slot = SlotOf(item);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(ParentOf(item), &slot->transform()) << "in the slot, not on the way to it";
    EXPECT_TRUE(items_test::Near(item->transform().localPosition(), {0, 0, 0}));
    EXPECT_TRUE(item->objectRigidBody->isKinematic());
    EXPECT_FALSE(item->resourceCollider->enabled()) << "not collectable again";
    seated.push_back(item->transform().position());
  }
  // 60 frames of 0.02 s are 1.2 s, longer than the templates' collect time of 0.5 s and pickup
  // delay of 0.6 s, so a late flight would have shown by now.
  Steps(60, kDt);
  for (size_t i = 0; i < seated.size(); ++i)
    EXPECT_TRUE(items_test::Near(pile_->stackedItems[i]->transform().position(), seated[i]))
        << "item " << i << " moved after the start";
  EXPECT_EQ(Carried(), (Counts{{"brick", 2}, {"log", 1}}));
}

TEST_F(PileRestoreTest, ARestoredItemLeavesThePileAsAnyOtherDoes) {
  Run({{"log", 2}}, 4);
  // The template only selects the kind; what comes back is the restored copy, and taking it lowers
  // the inventory from 2 to 1.
  ResourceItem* taken = pile_->GetFromStack(catalogue_->GetItemTemplate("log"));
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(inventory_->GetItemAmount("log"), 1) << "counted out once";
  Korvale::Stacking::StackTransform* station = MakePoint("Station", {6, 0, 0});
  // The destination is set before the collect state starts, since that state carries the item to
  // it.
  taken->resourceStat_Collect->SetStackable(station);
  engine::Transform* point = &station->transform();
  taken->ChangeState(taken->resourceStat_Collect);
  // Stops as soon as the item is parented to the station. The limit of 200 frames is 4 s, ample
  // for a 0.5 s flight, and the check below reports a miss.
  StepUntil([&] { return ParentOf(taken) == point; }, 200);
  EXPECT_EQ(ParentOf(taken), point) << "it flies to the station";
}

}  // namespace
