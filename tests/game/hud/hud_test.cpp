/*
 * Checks that what the player sees follows the game's values: inventory changes reach a row of
 * counters and pooled puffs, stored money and level numbers reach their texts, and level
 * statistics are formatted and saved. Components are wired while inactive or before their first
 * frame, then stepped once so that they start with their references set. The store, the pools and
 * the circle's instance are static, so tests must set up or clear what they share before using it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/particle_system.h"
#include "engine/storage/key_value_store.h"
#include "engine/storage/sqlite_backend.h"
#include "engine/ui/ui_components.h"
#include "game/hud/cash_ui_manager.h"
#include "game/hud/collect_puffs.h"
#include "game/hud/level_progress_circle.h"
#include "game/hud/level_stats.h"
#include "game/hud/ui_resource_manager.h"
#include "game/items/resource_item.h"
#include "game/items/resource_items_list.h"
#include "game/shell/cash.h"
#include "game/shell/game_resource_manager.h"
#include "game/shell/level_number.h"
#include "game/shell/particle_pool.h"
#include "game/shell/pool.h"
#include "game/stacking/resource_inventory.h"
#include "tests/engine/storage/commit_probe.h"
#include "tests/support/world_fixture.h"

using Names = std::vector<std::string>;

namespace {

// A player inventory, a catalogue of three kinds and an empty counter row on a canvas, built in
// the constructor. Tests add items before or after MakeManager() to tell the starting row from
// later changes.
class ResourceHudTest : public testkit::WorldTest {
 protected:
  ResourceHudTest() {
    // An empty store in memory comes first, so the components made below cannot meet values saved
    // by another test.
    engine::Store::SetCurrent(engine::KeyValueStore::OpenInMemory());
    inventory = Make("player")->AddComponent<ResourceInventory>();
    for (const char* name : {"brick", "stone", "log"}) {
      engine::GameObject* t = world().CreateTemplate(name);
      auto* item = t->AddComponent<ResourceItem>();
      item->resourceName = name;
      item->resourceIcon = std::string("icon_") + name;
      items.push_back(item);
      // The catalogue order is brick, stone, log, and items[] uses the same order, so items[1] is
      // the stone.
      catalogue.resourceItemsList.push_back(item);
    }
    engine::GameObject* canvas = Make("hud");
    canvas->AddComponent<engine::Canvas>();
    canvas->AddComponent<engine::RectTransform>();
    row = Make("row", canvas);
    row->AddComponent<engine::RectTransform>();
    // A layout placeholder, hidden at start.
    placeholder = Make("placeholder", row);
    placeholder->AddComponent<engine::RectTransform>();

    engine::GameObject* pack = world().CreateTemplate("counter");
    pack->AddComponent<engine::RectTransform>();
    auto* counter = pack->AddComponent<UIResourcePack>();
    counter->icon = pack->AddComponent<engine::Image>();
    // The amount text sits on a child of the counter template, so each counter made from it brings
    // its own text.
    engine::GameObject* amount = world().CreateTemplate("amount", &pack->transform());
    amount->AddComponent<engine::RectTransform>();
    counter->amountText = amount->AddComponent<engine::Text>();
    packTemplate = counter;
  }

  // The manager wakes with its references set and starts in the one frame run here, so whatever
  // the inventory holds at the call makes up the starting row.
  UIResourceManager* MakeManager() {
    engine::GameObject* go = MakeInactive("resources");
    auto* manager = go->AddComponent<UIResourceManager>();
    manager->uiResourcePack = packTemplate;
    manager->packParent = &row->transform();
    manager->resourceInventory = inventory;
    manager->resourceItemsList = &catalogue;
    go->SetActive(true);
    Step();
    return manager;
  }

  // The shown counters in row order: "name amount" and their place.
  Names Shown() {
    Names out;
    for (int i = 0; i < row->transform().childCount(); ++i) {
      engine::GameObject& child = row->transform().GetChild(i)->gameObject();
      auto* pack = child.GetComponent<UIResourcePack>();
      // Hidden counters are left out, and so is the placeholder, which has no counter component.
      if (!child.activeSelf() || !pack) continue;
      const auto* rect = child.GetComponent<engine::RectTransform>();
      out.push_back(pack->itemName() + " " + pack->amountText->text + " @" +
                    std::to_string(static_cast<int>(rect->anchoredPosition.y)));
    }
    return out;
  }

  ResourceInventory* inventory = nullptr;
  std::vector<ResourceItem*> items;  // brick, stone, log
  ResourceItemsList catalogue;
  engine::GameObject* row = nullptr;
  engine::GameObject* placeholder = nullptr;
  UIResourcePack* packTemplate = nullptr;
};

// The log is added first, yet the brick leads the row, because the start follows the catalogue.
// Stone comes before log in the catalogue but arrives after the start, so it goes to the end. Rows
// are 64 apart, giving 0, -64 and -128.
TEST_F(ResourceHudTest, StartShowsHeldKindsInCatalogueOrderAndNewKindsJoinAtTheEnd) {
  inventory->Add("log", 2);
  inventory->Add("brick", 3);
  UIResourceManager* manager = MakeManager();
  EXPECT_FALSE(placeholder->activeSelf());
  EXPECT_EQ(Shown(), (Names{"brick 3 @0", "log 2 @-64"}));
  inventory->Add(items[1], 1);
  EXPECT_EQ(Shown(), (Names{"brick 3 @0", "log 2 @-64", "stone 1 @-128"}));
  EXPECT_EQ(manager->Packs().size(), 3u);
  ASSERT_TRUE(manager->Packs()[2]);
  EXPECT_EQ(manager->Packs()[2]->icon->sprite, "icon_stone");
}

// Removing both bricks hides their counter, and the log moves up from -64 to 0. The returning
// brick takes the last place with the counter it had, so Packs() stays at two.
TEST_F(ResourceHudTest, ASpentKindHidesAndReturnsAtTheEndOfTheRow) {
  inventory->Add("brick", 2);
  inventory->Add("log", 1);
  UIResourceManager* manager = MakeManager();
  inventory->Remove(items[0], 2);
  EXPECT_EQ(Shown(), (Names{"log 1 @0"}));
  inventory->Add(items[0], 4);
  EXPECT_EQ(Shown(), (Names{"log 1 @0", "brick 4 @-64"}));
  EXPECT_EQ(manager->Packs().size(), 2u);  // reused, never made twice
}

// Items that are counted and then destroyed (each collected cash item, each delivered one)
// keep their kind's one counter: no second counter of a kind, however the items come and go.
TEST_F(ResourceHudTest, OneCounterPerKindWhileTheCountedItemsAreDestroyed) {
  UIResourceManager* manager = MakeManager();
  struct Change {
    const char* kind;
    int amount;
  };
  // Cash climbs to 3, drops to 0 and so hides, then returns with 2 behind the stone, which ends at
  // 1. Cash is not in the catalogue and still gets its counter.
  const Change changes[] = {{"cash", 1},  {"cash", 1}, {"stone", 2}, {"cash", 1},
                            {"cash", -3}, {"cash", 2}, {"stone", -1}};
  for (const Change& change : changes) {
    // Each change uses a new item object, so a counter found by the item's address would be missed
    // and made again; it has to be found by kind.
    engine::GameObject* go = Make(change.kind);
    auto* item = go->AddComponent<ResourceItem>();
    item->resourceName = change.kind;
    if (change.amount > 0)
      inventory->Add(item, change.amount);
    else
      inventory->Remove(item, -change.amount);
    world().Destroy(go);  // as the cash pickup and the order place do right after counting
    Step();
  }
  EXPECT_EQ(Shown(), (Names{"stone 1 @0", "cash 2 @-64"}));
  EXPECT_EQ(manager->Packs().size(), 2u);
  EXPECT_EQ(row->transform().childCount(), 3);  // the placeholder and one counter per kind
}

TEST_F(ResourceHudTest, GainsPlayPooledPuffsAtThePile) {
  // The pools are static, so they are reset before the test and again at its end to keep puffs of
  // one world out of the next.
  Pool::InitPool();
  engine::GameObject* fx = world().CreateTemplate("puff");
  auto* puff = fx->AddComponent<ParticlePool>();
  puff->Particle = fx->AddComponent<engine::ParticleSystem>();
  // Otherwise puffs made ahead would play on waking and be counted as gains.
  puff->Particle->playOnAwake = false;
  puff->ParticleDuration = 0.2f;
  puff->initialPoolSize = 2;
  engine::GameObject* pile = Make("pile");
  pile->transform().SetPosition({1, 2, 3});
  auto* puffs = Make("puffs")->AddComponent<CollectPuffs>();
  puffs->resourceInventory = inventory;
  puffs->puff = puff;
  puffs->at = &pile->transform();
  Step();
  Pool* pool = Pool::GetPool(puff);
  EXPECT_EQ(pool->ReadyCount(), 2u);  // made ahead of the first gain

  inventory->Add(items[0], 1);
  inventory->Add(items[0], 1);
  inventory->Add(items[0], 1);     // a third at once: the pool grows
  inventory->Remove(items[0], 1);  // a loss plays nothing
  // Two gains empty the pool. The third adds two more puffs and takes one, leaving one ready; the
  // loss leaves that number as it is.
  EXPECT_EQ(pool->ReadyCount(), 1u);
  int playing = 0;
  for (ParticlePool* p : world().FindObjectsOfType<ParticlePool>())
    if (p->Particle->isPlaying() && p->transform().position() == engine::Vector3{1, 2, 3})
      ++playing;
  EXPECT_EQ(playing, 3);
  Steps(20);  // each returns itself after its duration
  // The three played puffs return to join the one left over, so all four can be used again.
  EXPECT_EQ(pool->ReadyCount(), 4u);
  Pool::InitPool();
}

// A resource manager woken with a Cash and a LevelNumber owned by the fixture. Tests store a value
// first and then call OnAwake() on one of them, which loads it.
class CashAndCircleTest : public testkit::WorldTest {
 protected:
  CashAndCircleTest() {
    engine::Store::SetCurrent(engine::KeyValueStore::OpenInMemory());
    engine::GameObject* go = MakeInactive("resources");
    auto* manager = go->AddComponent<GameResourceManager>();
    manager->cash = cash.get();
    manager->levelNumber = level.get();
    go->SetActive(true);
  }
  engine::Text* MakeText(const char* name) {
    engine::GameObject* go = Make(name);
    go->AddComponent<engine::RectTransform>();
    return go->AddComponent<engine::Text>();
  }
  // Both are created before the constructor body runs, so the pointers it hands to the manager are
  // already valid.
  std::unique_ptr<Cash> cash = std::make_unique<Cash>();
  std::unique_ptr<LevelNumber> level = std::make_unique<LevelNumber>();
};

TEST_F(CashAndCircleTest, CashTextFollowsEveryChange) {
  engine::Store::SetInt("PlayerMoney", 12);
  cash->OnAwake();
  auto* ui = Make("cash")->AddComponent<CashUIManager>();
  ui->amountTxt = MakeText("amount");
  Step();
  EXPECT_EQ(ui->amountTxt->text, "12");
  // The text is checked without a frame in between, so the change must reach it during SetValue().
  Cash::SetValue(40);
  EXPECT_EQ(ui->amountTxt->text, "40");
}

// Each frame closes a tenth of the gap to the target, so after ten frames 0.9^10, about 0.349, of
// the way is left and the fill stands near 0.651. RefreshAll() then sets the fill back to zero,
// and with isTestNum on, testLevel 9 wins over the 4 passed in.
TEST_F(CashAndCircleTest, CircleShowsLevelsAndEasesTowardItsTarget) {
  engine::Store::SetInt("LN", 4);
  level->OnAwake();
  engine::GameObject* go = MakeInactive("circle");
  auto* circle = go->AddComponent<LevelProgress_Circle>();
  circle->num1_text = MakeText("n1");
  circle->num2_text = MakeText("n2");
  circle->fillImage = Make("fill")->AddComponent<engine::Image>();
  go->SetActive(true);
  Step();
  EXPECT_EQ(circle->num1_text->text, "4");
  EXPECT_EQ(circle->num2_text->text, "5");
  circle->Fill_Change(1);
  Steps(10);
  EXPECT_NEAR(circle->fillImage->fillAmount, 1 - std::pow(0.9f, 10), 1e-4);
  circle->isTestNum = true;
  circle->testLevel = 9;
  circle->RefreshAll(4);
  EXPECT_EQ(circle->num1_text->text, "9");
  EXPECT_EQ(circle->num2_text->text, "10");
  EXPECT_FLOAT_EQ(circle->fillImage->fillAmount, 0);

  // Held as a Ref because the second circle removes itself, which leaves the Ref empty; a plain
  // pointer could not show that. The first circle stays the instance.
  const engine::Ref<LevelProgress_Circle> copy =
      Make("circle 2")->AddComponent<LevelProgress_Circle>();
  Step();
  EXPECT_FALSE(copy);
  EXPECT_EQ(LevelProgress_Circle::instance.Get(), circle);
}

// Stored levels at and past the int range's ends: the circle shows the level and the next one
// without wrapping, and a level that no save can hold reads as the first, with one line.
TEST_F(CashAndCircleTest, CircleShowsTheRangesLastLevelsAndRefusesThoseBeyond) {
  // The circle also needs level + 1, so 2147483646 is the highest level it can show. At 2147483647
  // the next level would not fit an int, so that value reads as level 1, as zero and negative ones
  // do.
  struct Case {
    int32_t stored;
    const char* shown;
    const char* next;
    bool logged;
  };
  const Case cases[] = {
      {2147483646, "2147483646", "2147483647", false},
      {2147483647, "1", "2", true},
      {0, "1", "2", true},
      {-2147483647 - 1, "1", "2", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    // A new store and an empty log per case tie the expected line count to this case's value
    // alone.
    engine::Store::SetCurrent(engine::KeyValueStore::OpenInMemory());
    engine::Store::SetInt("LN", c.stored);
    log().Clear();
    level->OnAwake();
    engine::GameObject* go = MakeInactive("circle");
    auto* circle = go->AddComponent<LevelProgress_Circle>();
    circle->num1_text = MakeText("n1");
    circle->num2_text = MakeText("n2");
    go->SetActive(true);
    Step();
    EXPECT_EQ(circle->num1_text->text, c.shown);
    EXPECT_EQ(circle->num2_text->text, c.next);
    EXPECT_EQ(log().Lines().size(), c.logged ? 1u : 0u) << ::testing::PrintToString(log().Texts());
    // The circle has to be gone before the next case makes one, or the new one would find an
    // instance in place and remove itself.
    world().DestroyImmediate(go);
  }
}

}  // namespace

TEST(LevelStatsText, TimeIsMinutesAndTwoDigitSeconds) {
  struct Case {
    float seconds;
    const char* text;
  };
  for (const Case& c : {Case{0, "0:00"}, Case{59.4f, "0:59"}, Case{59.6f, "1:00"},
                        Case{741.3f, "12:21"}, Case{-3, "0:00"}, Case{3600, "60:00"}})
    EXPECT_EQ(LevelStats::TimeText(c.seconds), c.text) << c.seconds;
}

TEST(LevelStatsStore, TheRecordIsStoredInOneCommit) {
  std::string error;
  auto owned =
      std::make_unique<engine::testing::CommitProbe>(engine::SqliteBackend::OpenInMemory(&error));
  // Taken before the backend moves into the store; afterwards this pointer is the way to reach the
  // counts, and the store owns the object.
  engine::testing::CommitProbe* probe = owned.get();
  engine::Store::SetCurrent(engine::KeyValueStore::WithBackend(std::move(owned), {}, false));
  {
    // The world lives in its own block, so it is gone before the counts are read and the store is
    // replaced.
    engine::World world;
    engine::GameObject* go = world.CreateGameObject("stats", nullptr);
    go->AddComponent<LevelStats>()->Save();
  }
  EXPECT_EQ(probe->writes.size(), 4u);
  // The four values must share one commit. With one commit each, a stop in between would leave a
  // record mixed from two runs.
  EXPECT_EQ(probe->commits, 1) << "a killed game keeps the whole record or the one before";
  // Comes last because the probe belongs to the store and must not be read once the store is let
  // go.
  engine::Store::SetCurrent(nullptr);
}
