/*
 * Checks StackPlace, a pile that keeps its items in a list and ties each to a slot, a
 * StackTransform placed at the item's cell. Adding takes a freed slot if there is one and makes a
 * new one otherwise; taking an item clears its target and puts the slot back in the pile's pool.
 * Taking by kind closes the gap, so items above move down a cell and keep their slots. Events are
 * raised after the pile is up to date, which lets listeners add or take from inside them.
 */
#include "game/stacking/stack_place.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "game/lib/stacking/stackable.h"
#include "tests/support/vector_expect.h"
#include "tests/support/world_fixture.h"

namespace {

using Korvale::Stacking::Stackable;
using Korvale::Stacking::StackTransform;
using testkit::Near;

// The text is matched verbatim; its "ERROR:" prefix is part of the message, apart from the log
// level, which is checked separately.
constexpr const char* kFullLine = "ERROR: better to check AVAILABILITY before this";

// Sets up a pile of capacity 10, records the items its two events report, and offers helpers to
// fill it and to check that list, slots and pool agree.
class PileTest : public testkit::WorldTest {
 protected:
  void SetUp() override {
    pile = Make("pile")->AddComponent<StackPlace>();
    pile->rows = 2;
    pile->cols = 3;
    pile->cellsSpace = {0.1f, 0, 0.1f};
    pile->maxCapacity = 10;
    // Away from the origin, local and world positions differ, so the position check in
    // ExpectConsistent would notice a mix-up.
    pile->transform().SetPosition({3, 0, 5});
    pile->OnAddResourceEvent.Add([this](ResourceItem* item) { added.push_back(item); });
    pile->OnGetResourceEvent.Add([this](ResourceItem* item) { taken.push_back(item); });
  }

  ResourceItem* MakeItem(const std::string& kind) {
    // The counter runs across all kinds, so names are unique: the first brick is 'brick1', and a
    // log made after it is 'log2'.
    engine::GameObject* go = Make(kind + std::to_string(++made));
    // The pile refuses an item without a Stackable, which is where the item's slot is kept.
    go->AddComponent<Stackable>();
    auto* item = go->AddComponent<ResourceItem>();
    item->resourceName = kind;
    return item;
  }
  /// A kind-naming template, as stations pass; never in the pile.
  ResourceItem* MakeTemplate(const std::string& kind) {
    auto* item = world().CreateTemplate(kind + "Template")->AddComponent<ResourceItem>();
    item->resourceName = kind;
    return item;
  }
  // Adds one new item per kind and returns them in order, so items[i] starts at cell i when the
  // pile was empty. The pile needs room for all of them.
  std::vector<ResourceItem*> Fill(std::initializer_list<const char*> kinds) {
    std::vector<ResourceItem*> items;
    for (const char* kind : kinds) {
      items.push_back(MakeItem(kind));
      EXPECT_TRUE(pile->AddToStack(items.back()));
    }
    return items;
  }
  // Gives null when the item has no target. The item itself must be alive and have a Stackable.
  static StackTransform* SlotOf(const ResourceItem* item) {
    return item->GetComponent<Stackable>()->TargetStackTransform().Get();
  }
  // Dereferences every entry, so it must not be called while a destroyed item is still in the
  // list.
  std::vector<std::string> Kinds() const {
    std::vector<std::string> out;
    for (const auto& ref : pile->stackedItems)
      out.push_back(ref->resourceName);
    return out;
  }
  /// Every stacked item owns a slot of this pile placed at its cell; free slots are owned by
  /// none; every slot is a child of the pile's object.
  void ExpectConsistent() const {
    for (size_t i = 0; i < pile->stackedItems.size(); ++i) {
      SCOPED_TRACE("cell " + std::to_string(i));
      StackTransform* slot = SlotOf(pile->stackedItems[i].Get());
      // A failed ASSERT leaves just this helper; the calling test carries on.
      ASSERT_NE(slot, nullptr);
      EXPECT_EQ(slot->_stackGrid.Get(), pile);
      EXPECT_EQ(slot->_stackCellIndex, static_cast<int>(i));
      EXPECT_EQ(slot->transform().parent(), &pile->transform());
      // The expected place comes from the pile itself, so this shows that slot and cell agree, not
      // that the cell formula is right.
      EXPECT_TRUE(Near(slot->transform().position(),
                       pile->IndexToWorldPosition(static_cast<int>(i)).position));
      for (const auto& free : pile->freeStackTransforms)
        EXPECT_NE(free.Get(), slot);
    }
    // A slot is either in use or in the pool, so the two counts add up to the children. This does
    // not hold for an item that brought its own target from elsewhere.
    EXPECT_EQ(pile->transform().childCount(),
              static_cast<int>(pile->stackedItems.size() + pile->freeStackTransforms.size()));
  }

  StackPlace* pile = nullptr;
  std::vector<ResourceItem*> added, taken;
  int made = 0;
};

TEST_F(PileTest, AddGivesEachItemASlotAtItsCell) {
  const auto items = Fill({"brick", "log", "brick", "stone"});
  EXPECT_EQ(added, items);
  EXPECT_EQ(pile->UsedCapacity(), 4);
  EXPECT_EQ(pile->RemainSpace(), 6);
  EXPECT_TRUE(pile->HasAnyItem());
  EXPECT_TRUE(pile->HasCapacity());
  ExpectConsistent();
  EXPECT_EQ(SlotOf(items[0])->gameObject().Name(), "slot_0");
  EXPECT_EQ(SlotOf(items[3])->gameObject().Name(), "slot_3");
  EXPECT_TRUE(pile->freeStackTransforms.empty());
  EXPECT_TRUE(log().Lines().empty());
}

TEST_F(PileTest, TakingAKindRemovesTheHighestAndClosesTheGap) {
  const auto items = Fill({"brick", "log", "brick", "stone"});
  StackTransform* stoneSlot = SlotOf(items[3]);
  StackTransform* brickSlot = SlotOf(items[2]);
  ResourceItem* brickKind = MakeTemplate("brick");

  // Bricks lie at cells 0 and 2; the higher one is taken, and the stone moves from cell 3 to 2.
  EXPECT_EQ(pile->GetFromStack(brickKind), items[2]);
  EXPECT_EQ(Kinds(), (std::vector<std::string>{"brick", "log", "stone"}));
  EXPECT_FALSE(items[2]->GetComponent<Stackable>()->TargetStackTransform());
  EXPECT_EQ(SlotOf(items[3]), stoneSlot);  // the stone keeps its slot, now at cell 2
  EXPECT_EQ(stoneSlot->_stackCellIndex, 2);
  ASSERT_EQ(pile->freeStackTransforms.size(), 1u);
  EXPECT_EQ(pile->freeStackTransforms.back().Get(), brickSlot);
  // The event carries the template passed in, not the brick that was removed; GetLastItem reports
  // the removed item instead.
  EXPECT_EQ(taken, std::vector<ResourceItem*>{brickKind});  // the kind asked for
  ExpectConsistent();
}

TEST_F(PileTest, TakingWhatIsNotThereChangesNothing) {
  // On an empty pile both ways of taking return null and raise no event.
  EXPECT_EQ(pile->GetLastItem(), nullptr);
  EXPECT_EQ(pile->GetFromStack(MakeTemplate("brick")), nullptr);
  Fill({"brick", "log"});
  EXPECT_EQ(pile->GetFromStack(MakeTemplate("stone")), nullptr);
  EXPECT_EQ(pile->GetFromStack(MakeTemplate("Brick")), nullptr);  // kinds are case-sensitive
  EXPECT_EQ(Kinds(), (std::vector<std::string>{"brick", "log"}));
  EXPECT_TRUE(taken.empty());
  EXPECT_TRUE(pile->freeStackTransforms.empty());
  ExpectConsistent();
}

TEST_F(PileTest, GetLastItemLeavesTheOtherSlotsInPlace) {
  const auto items = Fill({"brick", "log", "stone"});
  // The positions are copied out now, because the slots themselves are compared against them after
  // the take.
  const engine::Vector3 brickAt = SlotOf(items[0])->transform().position();
  const engine::Vector3 logAt = SlotOf(items[1])->transform().position();
  pile->cellsSpace = {2, 2, 2};  // a re-arrangement would now move every slot

  EXPECT_EQ(pile->GetLastItem(), items[2]);
  // Taking the top item leaves no gap, so the other slots are not placed again and the new spacing
  // has no effect on them.
  EXPECT_TRUE(Near(SlotOf(items[0])->transform().position(), brickAt));
  EXPECT_TRUE(Near(SlotOf(items[1])->transform().position(), logAt));
  EXPECT_FALSE(items[2]->GetComponent<Stackable>()->TargetStackTransform());
  EXPECT_EQ(pile->freeStackTransforms.size(), 1u);
  EXPECT_EQ(taken, std::vector<ResourceItem*>{items[2]});  // the removed item itself
}

TEST_F(PileTest, FreedSlotsAreReusedOldestFirst) {
  const auto items = Fill({"brick", "log", "stone"});
  StackTransform* stoneSlot = SlotOf(items[2]);
  StackTransform* brickSlot = SlotOf(items[0]);
  pile->GetLastItem();                        // frees the stone's slot first
  pile->GetFromStack(MakeTemplate("brick"));  // then the brick's
  ASSERT_EQ(pile->freeStackTransforms.size(), 2u);

  // The pool hands slots back in the order they were freed: the stone's, then the brick's. The
  // third add finds it empty, and with 3 slots made so far the new one is slot_3, which brings the
  // children to 4.
  const auto more = Fill({"woodPlank", "cash", "log"});
  EXPECT_EQ(SlotOf(more[0]), stoneSlot);
  EXPECT_EQ(SlotOf(more[1]), brickSlot);
  EXPECT_EQ(SlotOf(more[2])->gameObject().Name(), "slot_3");  // made only when the pool is empty
  EXPECT_EQ(pile->transform().childCount(), 4);
  ExpectConsistent();
}

// The pool has room for every slot once they exist: emptying a full pile, by kind and from the
// top, returns every slot into the pool's own storage.
TEST_F(PileTest, EmptyingAFullPileKeepsThePoolStorage) {
  Fill({"brick", "log", "brick", "stone", "log", "cash", "brick", "log", "stone", "brick"});
  // An unchanged data pointer and capacity at the end show that returning slots did not reallocate
  // the pool.
  const auto* storage = pile->freeStackTransforms.data();
  const size_t room = pile->freeStackTransforms.capacity();
  ASSERT_GE(room, 10u);
  ResourceItem* brick = MakeTemplate("brick");
  // Both loops end on the null from a take that finds nothing: the first removes the 4 bricks, the
  // second the other 6 items, which makes 10 free slots.
  while (pile->GetFromStack(brick)) {
  }
  while (pile->GetLastItem()) {
  }
  EXPECT_EQ(pile->freeStackTransforms.size(), 10u);
  EXPECT_EQ(pile->freeStackTransforms.data(), storage);
  EXPECT_EQ(pile->freeStackTransforms.capacity(), room);
  ExpectConsistent();
}

TEST_F(PileTest, CapacityLoweredBelowTheCountKeepsTheItems) {
  const auto items = Fill({"brick", "log", "stone", "brick"});
  const engine::Vector3 topAt = SlotOf(items[3])->transform().position();
  pile->ChangeCapacity(2);
  EXPECT_EQ(pile->MaxCapacity(), 2);
  EXPECT_FALSE(pile->HasCapacity());
  // The remaining space may go negative: capacity 2 minus 4 items is -2. Nothing is thrown out or
  // moved, and no event is raised.
  EXPECT_EQ(pile->RemainSpace(), -2);
  EXPECT_EQ(pile->UsedCapacity(), 4);
  EXPECT_TRUE(Near(SlotOf(items[3])->transform().position(), topAt));
  EXPECT_EQ(added.size(), 4u);
  EXPECT_TRUE(taken.empty());

  pile->GetLastItem();
  pile->GetLastItem();
  pile->GetLastItem();
  EXPECT_TRUE(pile->HasCapacity());
  // Three takes leave one item, so 2 - 1 gives 1 and adding is possible again.
  EXPECT_EQ(pile->RemainSpace(), 1);
}

TEST_F(PileTest, AddingToAFullPileIsRefused) {
  pile->ChangeCapacity(2);
  Fill({"brick", "log"});
  ResourceItem* extra = MakeItem("stone");
  EXPECT_FALSE(pile->AddToStack(extra));
  EXPECT_EQ(log().Count(kFullLine), 1);
  EXPECT_TRUE(log().Contains(engine::LogLevel::Error, kFullLine));
  // The refusal comes before the item is touched: it gets no target, no event is raised and no
  // slot is made.
  EXPECT_FALSE(extra->GetComponent<Stackable>()->TargetStackTransform());
  EXPECT_EQ(Kinds(), (std::vector<std::string>{"brick", "log"}));
  EXPECT_EQ(added.size(), 2u);
  EXPECT_EQ(pile->transform().childCount(), 2);  // no slot was made for it
}

TEST_F(PileTest, IsResourceTypeAvailableCountsByKind) {
  struct Case {
    const char* kind;
    int need;
    bool empty, filled;  // on an empty pile, and on brick, stone, brick
  };
  // A need of 0 or less is met even by an empty pile or an absent kind. On brick, stone, brick the
  // pile holds two bricks, so a need of 2 is met and 3 is not.
  const Case cases[] = {
      {"brick", 0, true, true},  {"brick", -3, true, true},  {"brick", 1, false, true},
      {"brick", 2, false, true}, {"brick", 3, false, false}, {"stone", 1, false, true},
      {"log", 1, false, false},  {"log", 0, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " x" + std::to_string(c.need));
    EXPECT_EQ(pile->IsResourceTypeAvailable(MakeTemplate(c.kind), c.need), c.empty);
  }
  Fill({"brick", "stone", "brick"});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " x" + std::to_string(c.need));
    EXPECT_EQ(pile->IsResourceTypeAvailable(MakeTemplate(c.kind), c.need), c.filled);
  }
}

TEST_F(PileTest, ListenerMayTakeFromInsideTheAddNotification) {
  Fill({"brick", "log"});
  ResourceItem* logKind = MakeTemplate("log");
  ResourceItem* stone = MakeItem("stone");
  std::vector<ResourceItem*> nestedTakes;
  int seenCount = -1;
  int seenCell = -1;
  pile->OnAddResourceEvent.Add([&](ResourceItem* item) {
    if (item != stone) return;
    seenCount = pile->UsedCapacity();  // the pile is already updated
    seenCell = SlotOf(item)->_stackCellIndex;
    nestedTakes.push_back(pile->GetFromStack(logKind));
  });

  EXPECT_TRUE(pile->AddToStack(stone));
  // The new stone is already counted and sits at cell 2 when the listener runs.
  EXPECT_EQ(seenCount, 3);
  EXPECT_EQ(seenCell, 2);
  ASSERT_EQ(nestedTakes.size(), 1u);
  EXPECT_EQ(nestedTakes[0]->resourceName, "log");
  EXPECT_EQ(taken, std::vector<ResourceItem*>{logKind});
  EXPECT_EQ(Kinds(), (std::vector<std::string>{"brick", "stone"}));
  // The nested take removed the log from cell 1, so the stone moved down from 2 to 1 before
  // AddToStack returned.
  EXPECT_EQ(SlotOf(stone)->_stackCellIndex, 1);
  ExpectConsistent();
}

TEST_F(PileTest, ListenerMayAddFromInsideTheTakeNotification) {
  const auto items = Fill({"log", "brick"});
  StackTransform* logSlot = SlotOf(items[0]);
  ResourceItem* plank = MakeItem("woodPlank");
  int brickCellSeen = -1;
  pile->OnGetResourceEvent.Add([&](ResourceItem*) {
    brickCellSeen = SlotOf(items[1])->_stackCellIndex;  // already moved down
    // This raises the add event, not the take event, so the listener does not call itself again.
    pile->AddToStack(plank);
  });
  EXPECT_EQ(pile->GetFromStack(MakeTemplate("log")), items[0]);
  EXPECT_EQ(brickCellSeen, 0);
  EXPECT_EQ(Kinds(), (std::vector<std::string>{"brick", "woodPlank"}));
  // The log's slot must be back in the pool before the take event is raised, or the nested add
  // would have made a new one.
  EXPECT_EQ(SlotOf(plank), logSlot);  // the slot freed just before
  ExpectConsistent();
}

TEST_F(PileTest, FaultyAddsAreRefusedWithALogLine) {
  Fill({"brick"});
  log().Clear();
  EXPECT_FALSE(pile->AddToStack(nullptr));
  EXPECT_FALSE(pile->AddToStack(pile->stackedItems[0].Get()));  // already stacked
  // It has a resource but no Stackable, so there is nowhere to keep a slot.
  auto* bare = Make("bare")->AddComponent<ResourceItem>();
  EXPECT_FALSE(pile->AddToStack(bare));
  // The whole log is compared: one line per refused add, in call order.
  EXPECT_EQ(log().Texts(),
            (std::vector<std::string>{
                "stacking: StackPlace 'pile' was given no item to add",
                "stacking: item 'brick1' is already in StackPlace 'pile'",
                "stacking: item 'bare' has no Stackable; StackPlace 'pile' did not add it"}));
  EXPECT_EQ(pile->UsedCapacity(), 1);
  EXPECT_EQ(added.size(), 1u);
  ExpectConsistent();
}

TEST_F(PileTest, AnItemThatAlreadyHasATargetKeepsIt) {
  // Only an item without a target gets one of the pile's slots; one that has a target keeps
  // it, and that target is placed at the item's cell like any slot.
  auto* point = Make("lineStart")->AddComponent<StackTransform>();
  point->transform().SetPosition({-7, 0, 0});
  ResourceItem* item = MakeItem("log");
  item->GetComponent<Stackable>()->SetTargetStackTransform(point);
  EXPECT_TRUE(pile->AddToStack(item));
  // The pile takes over the foreign target, setting its grid, cell and position, so the place the
  // caller gave it is overwritten.
  EXPECT_EQ(SlotOf(item), point);
  EXPECT_EQ(point->_stackGrid.Get(), pile);
  EXPECT_EQ(point->_stackCellIndex, 0);
  EXPECT_TRUE(Near(point->transform().position(), pile->IndexToWorldPosition(0).position));
  EXPECT_EQ(pile->transform().childCount(), 0) << "no slot of the pile's own was made";

  // Taken again, the foreign target is cleared and never joins the pile's pool.
  EXPECT_EQ(pile->GetLastItem(), item);
  EXPECT_FALSE(SlotOf(item));
  // Kept out of the pool, the foreign target cannot be handed to another item later.
  EXPECT_TRUE(pile->freeStackTransforms.empty());
}

TEST_F(PileTest, ADestroyedItemIsDroppedAndItsSlotReclaimed) {
  const auto items = Fill({"brick", "log", "stone"});
  // The slot is fetched before the item is destroyed, because SlotOf reads it from the item's own
  // component.
  StackTransform* logSlot = SlotOf(items[1]);
  world().DestroyImmediate(&items[1]->gameObject());
  ResourceItem* plank = MakeItem("woodPlank");
  // The add first drops the destroyed log: the stone moves to cell 1, the log's slot goes to the
  // pool, and the plank takes it at cell 2.
  EXPECT_TRUE(pile->AddToStack(plank));
  EXPECT_EQ(Kinds(), (std::vector<std::string>{"brick", "stone", "woodPlank"}));
  EXPECT_EQ(SlotOf(plank), logSlot);  // reclaimed, no new slot
  EXPECT_EQ(log().Count("stacking: StackPlace 'pile' dropped 1 destroyed item(s) still stacked"),
            1);
  ExpectConsistent();

  world().DestroyImmediate(&plank->gameObject());
  // The destroyed plank was on top, so GetLastItem has to pass over it and return the stone.
  EXPECT_EQ(pile->GetLastItem(), items[2]);
  EXPECT_EQ(pile->GetFromStack(MakeTemplate("brick")), items[0]);
  EXPECT_FALSE(pile->HasAnyItem());
  // Three slots were made in all, since the plank reused the log's, and all of them are free
  // again.
  EXPECT_EQ(pile->freeStackTransforms.size(), 3u);
}

// The designer's settings carry over to an instance, while the lists of items and free slots start
// empty, so an instance shares no slots with its template.
TEST_F(PileTest, InstantiateCopiesTheDesignerFieldsAndStartsEmpty) {
  engine::GameObject* root = world().CreateTemplate("trayTemplate");
  auto* tray = root->AddComponent<StackPlace>();
  tray->maxCapacity = 7;
  tray->rows = 3;
  auto* copy = world().Instantiate(*tray);
  EXPECT_EQ(copy->maxCapacity, 7);
  EXPECT_EQ(copy->rows, 3);
  EXPECT_TRUE(copy->stackedItems.empty());
  EXPECT_TRUE(copy->freeStackTransforms.empty());
}

}  // namespace
