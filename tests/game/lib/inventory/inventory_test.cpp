/*
 * These tests fix the rules for counting named items: what Add and Remove change, what the queries
 * answer, and which change events are raised. The fixture records each event as name, old value,
 * new value and origin, so a refused operation shows up as an empty record. Items are compared as
 * an ordered list because the order of first adding is part of the contract.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "game/lib/inventory/inventory.h"
#include "tests/support/world_fixture.h"

using Korvale::Inventory::Inventory;

namespace {

using Change = std::tuple<std::string, int32_t, int32_t, engine::Transform*>;
using Entries = std::vector<std::pair<std::string, int32_t>>;

class InventoryTest : public testkit::WorldTest {
 protected:
  InventoryTest() {
    inventory = Make("player")->AddComponent<Inventory>();
    // Stores the origin as a bare pointer, which is enough because tests only compare it for
    // identity.
    inventory->ItemValueChangedEvent.Add([this](const std::string& name, int32_t oldValue,
                                                int32_t newValue, engine::Transform* origin) {
      changes.emplace_back(name, oldValue, newValue, origin);
    });
  }
  // Copies the entries, so the result stays valid when the inventory changes later.
  Entries Items() const {
    const auto& e = inventory->InventoryItems().Entries();
    return Entries(e.begin(), e.end());
  }

  Inventory* inventory = nullptr;
  std::vector<Change> changes;
};

TEST_F(InventoryTest, AddOnAnEmptyInventoryListsTheNameAndRaisesTheChange) {
  inventory->Add("log", 2);
  EXPECT_EQ(Items(), (Entries{{"log", 2}}));
  EXPECT_EQ(inventory->ItemsCount(), 2);
  EXPECT_EQ(changes, (std::vector<Change>{{"log", 0, 2, nullptr}}));
}

TEST_F(InventoryTest, OriginIsPassedOnAndTheOneArgumentFormsMoveOne) {
  engine::Transform* origin = &Make("origin")->transform();
  inventory->Add("brick", origin);
  inventory->Add("brick", 4, origin);
  inventory->Remove("brick", origin);
  // Without an amount, Add and Remove move one: 0 to 1, then 4 more to 5, then back to 4.
  EXPECT_EQ(changes,
            (std::vector<Change>{
                {"brick", 0, 1, origin}, {"brick", 1, 5, origin}, {"brick", 5, 4, origin}}));
  EXPECT_EQ(inventory->ItemsCount(), 4);
}

TEST_F(InventoryTest, RemoveOfAMissingNameOrMoreThanHeldChangesAndRaisesNothing) {
  inventory->Add("log", 2);
  changes.clear();
  struct Case {
    const char* name;
    int32_t amount;
  };
  // Removing 3 of 2 is refused as a whole, not cut down to 2. The last case shows that removing 0
  // of an unknown name does not list it either.
  for (const Case& c : {Case{"log", 3}, Case{"stone", 1}, Case{"stone", 0}}) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.amount));
    inventory->Remove(c.name, c.amount);
    EXPECT_EQ(Items(), (Entries{{"log", 2}}));
    EXPECT_EQ(inventory->ItemsCount(), 2);
    EXPECT_TRUE(changes.empty());
  }
}

TEST_F(InventoryTest, ACountDownToZeroStaysListedButIsNotHeld) {
  inventory->Add("log", 2);
  inventory->Remove("log", 2);
  EXPECT_EQ(Items(), (Entries{{"log", 0}}));
  EXPECT_EQ(changes.back(), (Change{"log", 2, 0, nullptr}));
  // Starts at a value the inventory cannot hold here, so the 0 below proves that HasItem writes
  // the amount even when it returns false.
  int32_t amount = -1;
  EXPECT_FALSE(inventory->HasItem("log", amount));
  EXPECT_EQ(amount, 0);
  EXPECT_EQ(inventory->GetItemAmount("log"), 0);
  EXPECT_EQ(inventory->ItemsCount(), 0);
}

TEST_F(InventoryTest, HasItemOfAMissingNameIsFalseWithZero) {
  int32_t amount = -1;
  EXPECT_FALSE(inventory->HasItem("cash", amount));
  EXPECT_EQ(amount, 0);
  EXPECT_EQ(inventory->GetItemAmount("cash"), 0);
  // Asking for a name must not insert it with a count of 0.
  EXPECT_TRUE(Items().empty());
}

// Remove refuses to go below zero, but Add has no such limit: 1 - 3 = -2. HasItem therefore tests
// for a count other than zero, and the total goes negative too.
TEST_F(InventoryTest, ANegativeAddLowersTheCountBelowZeroAndCountsAsHeld) {
  inventory->Add("cash", 1);
  inventory->Add("cash", -3);
  int32_t amount = 0;
  EXPECT_TRUE(inventory->HasItem("cash", amount));
  EXPECT_EQ(amount, -2);
  EXPECT_EQ(inventory->GetItemAmount("cash"), -2);
  EXPECT_EQ(inventory->ItemsCount(), -2);
}

TEST_F(InventoryTest, NamesKeepTheOrderTheyWereFirstAddedIn) {
  inventory->Add("stone", 1);
  inventory->Add("brick", 2);
  inventory->Add("stone", 3);
  inventory->Remove("stone", 4);
  inventory->Add("cash", 5);
  // Stone goes 1, 4, 0 and keeps its first place; the total is 0 + 2 + 5 = 7.
  EXPECT_EQ(Items(), (Entries{{"stone", 0}, {"brick", 2}, {"cash", 5}}));
  EXPECT_EQ(inventory->ItemsCount(), 7);
}

// The name passed in may be the map's own entry (a caller walking the items). A listener that
// adds many names moves the map's storage; the rest of that change still sees the right name.
TEST_F(InventoryTest, AListenerAddingNamesDoesNotDisturbTheRestOfTheChange) {
  // Too long for the small buffer inside a typical std::string, so a reference left behind by
  // moved storage would point to freed memory.
  const std::string kName = "first-name-long-enough-to-live-on-the-heap";
  inventory->Add(kName, 1);
  bool adding = false;
  // Removes the fixture's recorder, leaving just the two listeners added below.
  inventory->ItemValueChangedEvent.Clear();
  inventory->ItemValueChangedEvent.Add(
      [&](const std::string& name, int32_t, int32_t, engine::Transform*) {
        // The nested adds raise this same event; without the guard each of them would add another
        // hundred names.
        if (adding) return;
        adding = true;
        for (int i = 0; i < 100; ++i)
          inventory->Add("kind" + std::to_string(i) + "-with-a-long-enough-name", 1);
        adding = false;
        EXPECT_EQ(name, kName);
      });
  std::vector<std::string> heard;
  inventory->ItemValueChangedEvent.Add([&](const std::string& name, int32_t, int32_t,
                                           engine::Transform*) { heard.push_back(name); });

  // Passes a reference into the map itself, which the first listener's adds may invalidate while
  // this change is still being reported.
  inventory->Add(inventory->InventoryItems().Entries().front().first, 1);

  // The second listener hears the 100 nested adds first, since they run inside the first listener,
  // and the outer change last: 101 calls.
  ASSERT_EQ(heard.size(), 101u);
  EXPECT_EQ(heard.back(), kName);
  EXPECT_EQ(inventory->GetItemAmount(kName), 2);
  EXPECT_EQ(inventory->InventoryItems().size(), 101u);
}

}  // namespace
