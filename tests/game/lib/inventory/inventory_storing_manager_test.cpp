/*
 * Checks how an inventory's counts travel to and from the key-value store. The fixture gives each
 * test its own in-memory store, and `MakeStored` builds an object whose manager loads the text
 * under `kKey` on activation. The tests then change the inventory, send pause, quit or destroy
 * through the world, or call `SaveValue`, and compare the stored JSON, the held entries and the
 * log lines. Text must be put in the store before activation, since that is when it is read.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/storage/key_value_store.h"
#include "game/lib/inventory/inventory.h"
#include "game/lib/inventory/inventory_storing_manager.h"
#include "tests/support/world_fixture.h"

using engine::Store;
using Korvale::Inventory::Inventory;
using Korvale::Inventory::InventoryStoringManager;

namespace {

using Entries = std::vector<std::pair<std::string, int32_t>>;

constexpr const char* kKey = "playerInventory";

class InventoryStoringTest : public testkit::WorldTest {
 protected:
  InventoryStoringTest() { Store::SetCurrent(engine::KeyValueStore::OpenInMemory()); }

  // An object with an Inventory (holding `held`) and a storing manager, made active last.
  InventoryStoringManager* MakeStored(bool saveOnChanges, const Entries& held = {}) {
    // The object stays inactive until its items, key and flag are set, because activation triggers
    // the load. An object activated earlier would load with an empty key, which the manager
    // reports as an error.
    engine::GameObject* go = MakeInactive("player");
    inventory = go->AddComponent<Inventory>();
    for (const auto& [name, count] : held)
      inventory->Add(name, count);
    auto* storing = go->AddComponent<InventoryStoringManager>();
    storing->inventoryPrefsKey = kKey;
    storing->saveOnInventoryChanges = saveOnChanges;
    go->SetActive(true);
    return storing;
  }
  Entries Items() const {
    const auto& e = inventory->InventoryItems().Entries();
    return Entries(e.begin(), e.end());
  }
  static std::string Stored() { return Store::GetString(kKey, "<none>"); }

  // Points at the inventory of the latest `MakeStored` call. The component goes away with its
  // object, so don't use it after that object is destroyed.
  Inventory* inventory = nullptr;
};

TEST_F(InventoryStoringTest, StoredCountsAreAddedOntoTheHeldOnes) {
  Store::SetString(kKey, R"({"brick":3,"log":2})");
  MakeStored(false, {{"cash", 5}, {"brick", 1}});
  // Held entries keep their places and new names follow: brick becomes 1 + 3 = 4 in second
  // position, and log is appended.
  EXPECT_EQ(Items(), (Entries{{"cash", 5}, {"brick", 4}, {"log", 2}}));
  // Counts units rather than entries: 5 + 4 + 2.
  EXPECT_EQ(inventory->ItemsCount(), 11);
  EXPECT_TRUE(log().Lines().empty());
}

TEST_F(InventoryStoringTest, NoStoredValueLoadsNothingAndWritesNothing) {
  for (bool saveOnChanges : {false, true}) {
    SCOPED_TRACE(saveOnChanges);
    MakeStored(saveOnChanges);
    EXPECT_TRUE(Items().empty());
    EXPECT_FALSE(Store::HasKey(kKey));
  }
}

TEST_F(InventoryStoringTest, SaveWritesCompactJsonInTheMapsOrderWithZeroCounts) {
  InventoryStoringManager* storing = MakeStored(false);
  inventory->Add("brick", 3);
  inventory->Add("log", 2);
  // Removing the full count leaves an entry with 0, which is saved as well.
  inventory->Remove("log", 2);
  inventory->Add("cash", 120);
  storing->SaveValue();
  EXPECT_EQ(Stored(), R"({"brick":3,"log":0,"cash":120})");
}

TEST_F(InventoryStoringTest, SavesOnPauseOnQuitAndOnDestroyOnly) {
  struct Case {
    const char* when;
    std::function<void(InventoryStoringManager&)> trigger;
    bool saves;
  };
  // The two destroy cases differ in what survives: the first takes the whole object, the second
  // only the manager, leaving the inventory in place. The frames case shows that time passing
  // alone saves nothing.
  const std::vector<Case> cases = {
      {"pause", [this](auto&) { world().SendApplicationPause(true); }, true},
      {"resume", [this](auto&) { world().SendApplicationPause(false); }, false},
      {"quit", [this](auto&) { world().SendApplicationQuit(); }, true},
      {"destroy", [this](auto& s) { world().DestroyImmediate(&s.gameObject()); }, true},
      {"destroy the component", [this](auto& s) { world().DestroyImmediate(&s); }, true},
      {"frames", [this](auto&) { Steps(3); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    // Needed in each round, because the clean-up destroy at the end of the previous one can itself
    // save and leave the key set.
    Store::DeleteAll();
    InventoryStoringManager* storing = MakeStored(false);
    inventory->Add("stone", 2);
    // With saving on changes off, `Add` has written nothing, so any text found later comes from
    // the trigger.
    ASSERT_FALSE(Store::HasKey(kKey));
    // The reference turns false once a trigger has destroyed the object, so the clean-up below
    // doesn't destroy it twice.
    const engine::Ref<engine::GameObject> object = &storing->gameObject();
    c.trigger(*storing);
    EXPECT_EQ(Stored(), c.saves ? R"({"stone":2})" : "<none>");
    if (object) world().DestroyImmediate(object.Get());
  }
}

TEST_F(InventoryStoringTest, SaveOnInventoryChangesStoresEveryChange) {
  MakeStored(true);
  inventory->Add("brick", 2);
  EXPECT_EQ(Stored(), R"({"brick":2})");
  inventory->Remove("brick", 1);
  EXPECT_EQ(Stored(), R"({"brick":1})");
  inventory->Remove("brick", 5);  // refused: nothing raised, nothing stored
  EXPECT_EQ(Stored(), R"({"brick":1})");
}

TEST_F(InventoryStoringTest, SaveOnInventoryChangesStoresTheWholeLoadedState) {
  Store::SetString(kKey, R"({"brick":3,"log":1})");
  MakeStored(true, {{"cash", 4}});
  // The test changes nothing after activation, so the load itself causes this save. It includes
  // cash, which was held but never stored.
  EXPECT_EQ(Stored(), R"({"cash":4,"brick":3,"log":1})");
}

TEST_F(InventoryStoringTest, AfterTheManagerIsDestroyedChangesAreNoLongerStored) {
  InventoryStoringManager* storing = MakeStored(true);
  inventory->Add("log", 1);
  world().DestroyImmediate(storing);
  EXPECT_EQ(Stored(), R"({"log":1})");
  inventory->Add("log", 1);
  EXPECT_EQ(Stored(), R"({"log":1})");
  // The manager must take its handler off the event, or a later change would call into a destroyed
  // component.
  EXPECT_EQ(inventory->ItemValueChangedEvent.Count(), 0);
}

TEST_F(InventoryStoringTest, UnreadableStoredTextLoadsNothingAndIsReplacedOnceWithAWarning) {
  struct Case {
    const char* label;
    std::function<void()> store;
    std::string logged;
    std::vector<std::string> storeLines;  // what the store says first
  };
  // Valid JSON is not enough: a count given as a string makes the text unreadable too. For the
  // integer, the manager only sees the fallback, so its warning quotes no 7.
  const std::vector<Case> cases = {
      {"not json", [] { Store::SetString(kKey, "brick=3"); }, "brick=3", {}},
      {"empty", [] { Store::SetString(kKey, ""); }, "", {}},
      {"not counts", [] { Store::SetString(kKey, R"({"brick":"3"})"); }, R"({"brick":"3"})", {}},
      {"an integer",
       [] { Store::SetInt(kKey, 7); },
       "",
       {"store: 'playerInventory' holds the integer 7 where text was expected; reading the "
        "fallback instead"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Store::DeleteAll();
    log().Clear();
    c.store();
    InventoryStoringManager* storing = MakeStored(false, {{"log", 1}});
    EXPECT_EQ(Items(), (Entries{{"log", 1}}));
    // The store complains while the value is being read, so its line comes before the manager's.
    std::vector<std::string> expected = c.storeLines;
    expected.push_back(
        "inventory: the stored value under 'playerInventory' is not a JSON object of item "
        "counts; loaded nothing (stored text: '" +
        c.logged + "')");
    EXPECT_EQ(log().Texts(), expected);

    // Saved twice to show that the replacement is logged only for the first.
    storing->SaveValue();
    storing->SaveValue();
    EXPECT_EQ(Stored(), R"({"log":1})");
    EXPECT_EQ(log().Count("inventory: replaced the unreadable stored value under "
                          "'playerInventory' with the current counts"),
              1);
    world().DestroyImmediate(&inventory->gameObject());
  }
}

TEST_F(InventoryStoringTest, WithoutAnInventoryTheStoredValueIsLeftAlone) {
  Store::SetString(kKey, R"({"brick":3})");
  engine::GameObject* go = MakeInactive("crate");
  go->AddComponent<InventoryStoringManager>()->inventoryPrefsKey = kKey;
  go->SetActive(true);
  // Pause and destroy normally save. Without an inventory they must neither overwrite the text nor
  // log a second line.
  world().SendApplicationPause(true);
  world().DestroyImmediate(go);

  EXPECT_EQ(Stored(), R"({"brick":3})");
  EXPECT_EQ(log().Texts(), (std::vector<std::string>{
                               "inventory: InventoryStoringManager on 'crate' finds no Inventory "
                               "on its object; cannot load the inventory"}));
}

TEST_F(InventoryStoringTest, AnEmptyKeyIsReportedAndNothingIsStored) {
  engine::GameObject* go = MakeInactive("crate");
  // The inventory is present, so the unset key is the only reason for the refusal.
  go->AddComponent<Inventory>()->Add("log", 1);
  go->AddComponent<InventoryStoringManager>();
  go->SetActive(true);
  world().DestroyImmediate(go);

  EXPECT_FALSE(Store::HasKey(""));
  EXPECT_EQ(log().Texts(),
            (std::vector<std::string>{"inventory: InventoryStoringManager on 'crate' has an empty "
                                      "'inventoryPrefsKey'; cannot load the inventory"}));
}

TEST(InventoryStoringReflection, DesignerFieldsAreListed) {
  std::vector<std::string> fields;
  for (const engine::FieldInfo* f : InventoryStoringManager::StaticType().AllFields())
    fields.push_back(f->name);
  // The comparison is exact, so adding, renaming or reordering a reflected field fails here.
  EXPECT_EQ(fields, (std::vector<std::string>{"inventoryPrefsKey", "saveOnInventoryChanges"}));
}

// Changes between BeginChanges and EndChanges (nested too) reach the store at the outermost
// EndChanges, once; with no change in between nothing is written.
TEST_F(InventoryStoringTest, HeldChangesAreSavedOnceAtTheOutermostEnd) {
  InventoryStoringManager* storing = MakeStored(true, {{"log", 1}});
  Store::DeleteAll();
  storing->BeginChanges();
  storing->BeginChanges();
  inventory->Add("log", 2);
  // Log goes from 1 to 3 and brick to 1, yet nothing is written until the second `EndChanges`.
  inventory->Add("brick", 1);
  storing->EndChanges();
  EXPECT_EQ(Stored(), "<none>") << "still held by the outer call";
  storing->EndChanges();
  EXPECT_EQ(Stored(), R"({"log":3,"brick":1})");

  Store::DeleteAll();
  storing->BeginChanges();
  storing->EndChanges();
  storing->EndChanges();  // one too many: ignored
  EXPECT_EQ(Stored(), "<none>");
  // Shows that the surplus `EndChanges` didn't upset the nesting: log goes from 3 to 4 and is
  // stored immediately.
  inventory->Add("log", 1);  // saved at once again
  EXPECT_EQ(Stored(), R"({"log":4,"brick":1})");
}

}  // namespace
