// Part breakers: pieces hidden by health, at random or from the top, at once, fixed counts.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/world.h"
#include "engine/input/haptics.h"
#include "engine/render/mesh_renderer.h"
#include "game/shell/setting.h"
#include "tests/game/harvest/harvest_fixture.h"

namespace harvest_test {
namespace {

// Each test drives one breaker through TakeDamage() and reads the outcome in three places: the
// pieces still switched on, the live items in the world, and the number of OnDisableColliderEvent
// calls.
class DamageablePartTest : public HarvestWorldTest {
 protected:
  /// A breaker named `name` at (0, 0, 0) with `pieces` stacked pieces (piece i at height i).
  DamageablePart* MakeBreaker(
      int pieces, const std::function<void(DamageablePart&)>& configure = [](DamageablePart&) {}) {
    ResourceItem* brick = MakeTemplate("brick");
    // The list holds the pieces of the latest breaker, so Standing() does not mix in those of an
    // earlier call.
    pieceObjects.clear();
    DamageablePart* part = MakeDamageable<DamageablePart>(name, {0, 0, 0}, [&](DamageablePart& p) {
      // Two healths live side by side: the inherited one, capped by MaxHP, stays at 1, while hits
      // to the pieces are counted against hp_max. With hp_max at 100, a hit of 25 costs a quarter
      // of the breaker.
      p.MaxHP = 1;
      p.hp_max = 100;
      p.resourceItem = brick;
      // The hit volume doubles as the collider that goes off with the last piece.
      p.partCollider = p.damageableTrigger;
      p.gameObject().AddComponent<engine::MeshRenderer>();
      for (int i = 0; i < pieces; ++i) {
        engine::GameObject* piece = Make("Block" + std::to_string(i), &p.gameObject());
        piece->transform().SetLocalPosition({0, static_cast<float>(i), 0});
        p.partObjects.push_back(piece->AddComponent<DamageablePartShaker>());
        pieceObjects.push_back(piece);
      }
      // Runs after the defaults above and before the object wakes, so a test can override them in
      // time.
      configure(p);
    });
    part->OnDisableColliderEvent.Add([this](DamageablePart*) { ++emptied; });
    Step();  // Start
    return part;
  }
  int Standing() const {
    int n = 0;
    for (const auto* go : pieceObjects)
      n += go->activeSelf() ? 1 : 0;
    return n;
  }
  // MakeBreaker() reads this, so a test that wants another name sets it before the call.
  std::string name = "Wall";
  std::vector<engine::GameObject*> pieceObjects;
  int emptied = 0;
};

// The expected counts fit the health share times the number of pieces, rounded up: with ten
// pieces, 95 health gives 9.5 and keeps ten, 90 keeps nine, and 65 gives 6.5 and keeps seven.
TEST_F(DamageablePartTest, PiecesBreakDownToWhatHealthAllows) {
  struct Case {
    std::vector<float> hits;
    std::vector<int> standing;  // after each hit
  };
  const std::vector<Case> cases = {
      {{60}, {4}},              // to 40: target 4, six break
      {{100}, {0}},             // all at once
      {{5, 5, 0}, {10, 9, 9}},  // 95 keeps all ten, 90 breaks one, a zero hit breaks none
      {{-10, 35}, {10, 7}},     // healing is capped and brings nothing back
  };
  for (const Case& c : cases) {
    // A new world per case keeps the items of the last case out of ItemCount(). SetUp() runs again
    // for that world, and emptied, a fixture member, would otherwise carry over.
    world_ = std::make_unique<engine::World>();
    SetUp();
    emptied = 0;
    DamageablePart* part = MakeBreaker(10);
    int items = ItemCount();
    for (size_t i = 0; i < c.hits.size(); ++i) {
      part->TakeDamage(c.hits[i]);
      EXPECT_EQ(Standing(), c.standing[i]) << "hit " << i;
      EXPECT_EQ(part->partCount_remain(), c.standing[i]);
      // The first hit is compared with the ten pieces built, later hits with the entry before: in
      // the third row the second hit gives 10 - 9 = 1 item.
      const int broken = (i == 0 ? 10 : c.standing[i - 1]) - c.standing[i];
      EXPECT_EQ(ItemCount() - items, broken) << "one item per broken piece";
      items = ItemCount();
    }
    EXPECT_FLOAT_EQ(part->CurrentHP(), 1);  // the inherited health never changes
    EXPECT_FALSE(part->IsTaskRunning(part->reviveTask()));
  }
}

TEST_F(DamageablePartTest, AHitThatReleasesItemsBuzzesOnlyWhileVibrationIsOn) {
  DamageablePart* part = MakeBreaker(10);
  // The pulse record is static, so pulses from earlier tests are dropped before counting.
  engine::Haptics::ClearRecord();
  Setting::isVibrationOn = true;
  part->TakeDamage(5);  // 95 keeps all ten pieces
  EXPECT_EQ(engine::Haptics::PulseCount(), 0) << "a hit that releases nothing is still";
  part->TakeDamage(25);  // 70: three pieces, three items, one pulse
  EXPECT_EQ(engine::Haptics::PulseCount(), 1);
  EXPECT_EQ(engine::Haptics::LastPulseMilliseconds(), Setting::kItemsReleasedPulse);

  Setting::isVibrationOn = false;
  const int items = ItemCount();
  // From 70 to 40 health more pieces break. The pulse count staying at 1 shows that the setting
  // gates the pulse and not the release.
  part->TakeDamage(30);
  EXPECT_GT(ItemCount(), items);
  EXPECT_EQ(engine::Haptics::PulseCount(), 1) << "off means never";
  // Static state outlives the test, so the setting and the record are put back for the tests that
  // follow.
  Setting::isVibrationOn = true;
  engine::Haptics::ClearRecord();
}

// No Step() comes between waking and the hit, so Start has not run. Health must count from hp_max
// even then: 100 - 60 = 40, which leaves four of ten pieces.
TEST_F(DamageablePartTest, AHitBeforeTheFirstFrameCountsFromFullHealth) {
  ResourceItem* brick = MakeTemplate("brick");
  DamageablePart* part = MakeDamageable<DamageablePart>("Wall", {0, 0, 0}, [&](DamageablePart& p) {
    p.hp_max = 100;
    p.resourceItem = brick;
    for (int i = 0; i < 10; ++i)
      p.partObjects.push_back(
          Make("Block" + std::to_string(i), &p.gameObject())->AddComponent<DamageablePartShaker>());
  });
  part->TakeDamage(60);
  EXPECT_FLOAT_EQ(part->hp_current, 40);
  EXPECT_EQ(part->partCount_remain(), 4);
}

// The collider and renderer checked here belong to the breaker itself, not to its pieces. The
// event is no one-time signal: listeners must cope with another call when an empty breaker is hit,
// though no further item comes out.
TEST_F(DamageablePartTest, TheLastPieceSwitchesTheColliderAndRendererOff) {
  DamageablePart* part = MakeBreaker(10);
  part->TakeDamage(100);
  EXPECT_EQ(Standing(), 0);
  EXPECT_EQ(emptied, 1);
  EXPECT_FALSE(part->partCollider->enabled());
  EXPECT_FALSE(part->gameObject().GetComponent<engine::MeshRenderer>()->enabled());
  part->TakeDamage(10);  // every later check finds it empty again
  EXPECT_EQ(emptied, 2);
  EXPECT_EQ(ItemCount(), 10);
}

TEST_F(DamageablePartTest, AtOnceBreaksEverythingOnlyAtZero) {
  DamageablePart* part = MakeBreaker(8, [](DamageablePart& p) { p.isDestroyAtOnce = true; });
  part->TakeDamage(40);
  part->TakeDamage(50);
  EXPECT_EQ(Standing(), 8);
  EXPECT_EQ(ItemCount(), 0);
  part->TakeDamage(10);
  EXPECT_EQ(Standing(), 0);
  EXPECT_EQ(ItemCount(), 8);
  EXPECT_EQ(emptied, 1);
}

// Each hit of 25 costs one of four pieces. After the move the heights are 0, 3, 2, 3, so pieces go
// in the order 1, 3, 2 and piece 0 stays. The move comes after Start, so heights must be read
// later than that, not stored at the start.
TEST_F(DamageablePartTest, FromTopBreaksTheHighestFirstAndTheEarlierOnATie) {
  DamageablePart* part = MakeBreaker(4, [](DamageablePart& p) { p.isDestroyFromTop = true; });
  // Heights 0, 1, 2, 3; make piece 1 tie with the top one.
  pieceObjects[1]->transform().SetLocalPosition({1, 3, 0});
  part->TakeDamage(25);
  EXPECT_FALSE(pieceObjects[1]->activeSelf());
  EXPECT_TRUE(pieceObjects[3]->activeSelf());
  part->TakeDamage(25);
  EXPECT_FALSE(pieceObjects[3]->activeSelf());
  part->TakeDamage(25);
  EXPECT_FALSE(pieceObjects[2]->activeSelf());
  EXPECT_TRUE(pieceObjects[0]->activeSelf());
}

TEST_F(DamageablePartTest, ItemsAppearWhereTheBrokenPieceStood) {
  DamageablePart* part = MakeBreaker(4, [](DamageablePart& p) { p.isDestroyFromTop = true; });
  part->TakeDamage(25);
  std::vector<ResourceItem*> items = world().FindObjectsOfType<ResourceItem>();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_TRUE(items_test::Near(items[0]->transform().position(), {0, 3, 0}));
  // The item becomes a sibling of the breaker rather than its child.
  EXPECT_EQ(items[0]->transform().parent(), part->transform().parent());
}

// The eight items are spread over the health: half of it releases four, although just two of the
// four pieces break.
TEST_F(DamageablePartTest, FixedCountReleasesByHealthNotByPiece) {
  DamageablePart* part = MakeBreaker(4, [](DamageablePart& p) {
    p.isFixCount = true;
    p.partCount_fixNumTotal = 8;
  });
  // Moved after Start, so a release point remembered from the start, or taken from the pieces'
  // heights, would fail the position check below.
  part->transform().SetPosition({5, 0, 0});
  part->TakeDamage(50);
  EXPECT_EQ(Standing(), 2);
  std::vector<ResourceItem*> items = world().FindObjectsOfType<ResourceItem>();
  ASSERT_EQ(items.size(), 4u);
  for (ResourceItem* item : items)
    EXPECT_TRUE(items_test::Near(item->transform().position(), {5, 0, 0}));
  part->TakeDamage(50);
  EXPECT_EQ(ItemCount(), 8);
  EXPECT_EQ(part->partCount_fixNumRemain, 0);
}

TEST_F(DamageablePartTest, LogLineNamesTheBreakerItsHealthAndItsCollider) {
  name = "Rock";
  DamageablePart* part = MakeBreaker(4);
  part->TakeDamage(50);
  EXPECT_TRUE(log().Contains("TakeDamage  name: Rock  hp perc 0.5 isColliderActive True"));
  // The killing hit logs False, so the line is written after the collider has been switched off.
  part->TakeDamage(50);
  EXPECT_TRUE(log().Contains("TakeDamage  name: Rock  hp perc 0 isColliderActive False"));
}

TEST_F(DamageablePartTest, AnEmptyPieceListIsOneErrorAndHitsStillWork) {
  DamageablePart* part = MakeBreaker(0);
  EXPECT_EQ(log().Count("harvest: DamageablePart 'Wall': 'partObjects' is empty"), 1);
  part->TakeDamage(30);
  EXPECT_FLOAT_EQ(part->hp_current, 70);
  // From 70 health this overshoots zero. The two hits together raise the emptied event once.
  part->TakeDamage(100);
  EXPECT_EQ(emptied, 1);
  EXPECT_EQ(ItemCount(), 0);
}

TEST_F(DamageablePartTest, PiecesHiddenBeforeTheBreakerAreReportedNotChosen) {
  DamageablePart* part = MakeBreaker(3);
  for (auto* go : pieceObjects)
    go->SetActive(false);  // a broken scene
  // The count still says three pieces, yet none is active to pick. The hit must end with the
  // message and the event instead of searching on.
  part->TakeDamage(100);
  EXPECT_TRUE(log().Contains(
      "harvest: DamageablePart 'Wall': 3 piece(s) should remain but none is active"));
  EXPECT_EQ(emptied, 1);
}

TEST_F(DamageablePartTest, BuilderOperationsCollectPiecesAndMakeAOnePieceBreaker) {
  DamageablePart* part = MakeBreaker(0);
  Make("A", &part->gameObject());
  Make("B", &part->gameObject())->AddComponent<DamageablePartShaker>();
  // Collects the children in order and gives "A", which has no shaker, one of its own.
  part->GetParts();
  ASSERT_EQ(part->partObjects.size(), 2u);
  EXPECT_EQ(part->partObjects[0]->gameObject().Name(), "A");
  EXPECT_EQ(part->partCollider.Get(), part->gameObject().GetComponent<engine::Collider>());

  // The visible model moves to a copy below the breaker, replacing "A" and "B". The copy has
  // neither a breaker nor a collider, so it takes no hits of its own.
  part->CreateCopyChild();
  ASSERT_EQ(part->gameObject().ChildCount(), 1);
  engine::GameObject* copy = part->gameObject().Child(0);
  EXPECT_EQ(copy->GetComponent<DamageablePart>(), nullptr);
  EXPECT_EQ(copy->GetComponent<engine::Collider>(), nullptr);
  ASSERT_NE(copy->GetComponent<engine::MeshRenderer>(), nullptr);
  EXPECT_TRUE(copy->GetComponent<engine::MeshRenderer>()->enabled());
  EXPECT_FALSE(part->gameObject().GetComponent<engine::MeshRenderer>()->enabled());
  ASSERT_EQ(part->partObjects.size(), 1u);
  EXPECT_EQ(&part->partObjects[0]->gameObject(), copy);
  EXPECT_TRUE(items_test::Near(copy->transform().localPosition(), {0, 0, 0}));
}

}  // namespace
}  // namespace harvest_test
