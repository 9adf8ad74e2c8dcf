// Damageables: health, revive countdown, staged models, released items, shakes, the lookup.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "game/harvest/damageable_extensions.h"
#include "game/harvest/damageable_graphic.h"
#include "tests/game/harvest/harvest_fixture.h"

namespace harvest_test {
namespace {

// Tests hit a tree and watch it through the packs its HPChangedEvent sends, the items lying in the
// world and the state of its revive task.
class DamageableTest : public HarvestWorldTest {
 protected:
  /// A damageable with 100 health and a resource dropper holding `items` logs.
  Damageable* MakeTree(int items, float reviveInterval = 3, float lead = 1) {
    ResourceItem* log = MakeTemplate("log");
    Damageable* d = MakeDamageable("Tree", {0, 0, 0}, [&](Damageable& t) {
      t.MaxHP = 100;
      t.reviveInterval = reviveInterval;
      t.beforeReviveAnimationDuration = lead;
      // The dropper is wired before the object wakes. It divides its items over the full health:
      // five logs on 100 health are 20 health per log.
      auto* res = t.gameObject().AddComponent<DamageableResource>();
      res->damageable = &t;
      res->resourceItem = log;
      res->resourceCount_total = items;
    });
    // Each health change adds a pack, including the one sent by a revive, so packs.back() is the
    // latest state.
    d->HPChangedEvent.Add([this](DamagePack p) { packs.push_back(p); });
    return d;
  }
  static bool IsRunning(const Damageable& d) { return d.IsTaskRunning(d.reviveTask()); }
  std::vector<DamagePack> packs;
};

// The logs still held are the health divided by 20, rounded up. In the first row 70 health holds
// four of five, 40 holds two, 10 holds one and 0 none, which releases 1, 2, 1 and 1. In the last
// row 99 still holds five, and 80 is the first to give one up.
TEST_F(DamageableTest, ReleasesWhatTheRemainingHealthNoLongerHolds) {
  struct Case {
    std::vector<float> hits;
    std::vector<int> released;
  };
  const std::vector<Case> cases = {
      {{30, 30, 30, 10}, {1, 2, 1, 1}},  // leaves 70, 40, 10, 0
      {{100}, {5}},
      {{150, 10}, {5, 0}},      // overkill, then a hit after death
      {{0, 1, 19}, {0, 0, 1}},  // zero hit, then down to 99 and 80
  };
  for (const Case& c : cases) {
    // The fixture lives through all the cases, so the world and the recorded packs are renewed for
    // each one.
    world_ = std::make_unique<engine::World>();
    SetUp();
    packs.clear();
    Damageable* d = MakeTree(5);
    int before = ItemCount();
    for (size_t i = 0; i < c.hits.size(); ++i) {
      d->TakeDamage(c.hits[i]);
      EXPECT_EQ(ItemCount() - before, c.released[i]) << "hit " << i << " of " << c.hits[0];
      before = ItemCount();
    }
  }
}

// Healing past full is cut to 100 but still sends a pack, hence two packs after two calls. The
// second pack carries the 250 asked for, not the 100 health actually lost, so listeners must not
// add up DamageAmount to find the health.
TEST_F(DamageableTest, HealthClampsAndThePackCarriesTheRequestedAmount) {
  Damageable* d = MakeTree(5);
  d->TakeDamage(-20);  // heals, never above full
  EXPECT_FLOAT_EQ(d->CurrentHP(), 100);
  d->TakeDamage(250);
  EXPECT_FLOAT_EQ(d->CurrentHP(), 0);
  EXPECT_FALSE(d->damageableTrigger->enabled());
  ASSERT_EQ(packs.size(), 2u);
  EXPECT_FLOAT_EQ(packs[1].DamageAmount, 250);
  EXPECT_FLOAT_EQ(packs[1].hpPercentage, 0);
  EXPECT_EQ(packs[1].Damageable.Get(), d);
  EXPECT_EQ(d->currentDamagePack().DamageAmount, 250);
}

// A zero hit counts as a hit: it sends a pack with unchanged health and starts the revive
// countdown, even though there is nothing to restore.
TEST_F(DamageableTest, AZeroHitOnAFullObjectStartsTheCountdownAndReleasesNothing) {
  Damageable* d = MakeTree(5);
  EXPECT_FALSE(IsRunning(*d));
  d->TakeDamage(0);
  ASSERT_EQ(packs.size(), 1u);
  EXPECT_FLOAT_EQ(packs[0].DamageAmount, 0);
  EXPECT_FLOAT_EQ(packs[0].hpPercentage, 1);
  EXPECT_EQ(ItemCount(), 0);
  EXPECT_TRUE(IsRunning(*d));
}

// With an interval of 3 s and a lead of 1 s, the lead event is due 2 s after the last hit and the
// revive 3 s after it. Hits land at 0, 1, 2, 3 and 4 s, each pushing both back, so they come at 6
// s and 7 s.
TEST_F(DamageableTest, RevivesAfterTheLastHitWithTheLeadEventBeforeIt) {
  Damageable* d = MakeTree(4, 3, 1);
  std::vector<double> before, after;
  d->BeforReviveEvent.Add([&] { before.push_back(world().time().time); });
  d->AfterReviveEvent.Add([&] {
    after.push_back(world().time().time);
    EXPECT_FLOAT_EQ(d->CurrentHP(), 0);  // raised before health comes back
  });
  // Hits every second for five seconds: no revive while they go on.
  for (int s = 0; s < 5; ++s) {
    d->TakeDamage(30);
    Steps(50);
  }
  const double lastHit = 4 * 1.0;
  EXPECT_TRUE(before.empty() || before.front() > lastHit);
  // The clock stands at 5 s here; 150 frames of 0.02 s bring it to 8 s, past both events.
  Steps(150);
  ASSERT_EQ(before.size(), 1u);
  ASSERT_EQ(after.size(), 1u);
  // The tolerance is one frame of 0.02 s plus a little for rounding.
  EXPECT_NEAR(before[0], lastHit + 2, 0.021);
  EXPECT_NEAR(after[0], lastHit + 3, 0.021);
  EXPECT_FLOAT_EQ(d->CurrentHP(), 100);
  EXPECT_TRUE(d->damageableTrigger->enabled());
  EXPECT_FLOAT_EQ(packs.back().hpPercentage, 1);
  // A revive is reported through the same event as a hit, with full health and an amount of zero.
  EXPECT_FLOAT_EQ(packs.back().DamageAmount, 0);
  EXPECT_FALSE(IsRunning(*d));
  // The dropper holds its full count again: a kill releases all four.
  const int items = ItemCount();
  d->TakeDamage(100);
  EXPECT_EQ(ItemCount() - items, 4);
}

// The first hit puts the lead event at 2 s and the revive at 3 s. The second hit, at 2.5 s, moves
// them to 4.5 s and 5.5 s. A listener can therefore get several lead events for a single revive.
TEST_F(DamageableTest, AHitDuringTheLeadTimeStartsTheCountdownOver) {
  Damageable* d = MakeTree(4, 3, 1);
  int before = 0, after = 0;
  d->BeforReviveEvent.Add([&] { ++before; });
  d->AfterReviveEvent.Add([&] { ++after; });
  d->TakeDamage(50);
  Steps(125);  // 2.5 s: inside the lead time
  EXPECT_EQ(before, 1);
  d->TakeDamage(10);
  Steps(95);  // 1.9 s after that hit
  EXPECT_EQ(before, 1);
  Steps(30);  // 2.5 s: the lead event again, no revive yet
  EXPECT_EQ(before, 2);
  EXPECT_EQ(after, 0);
  Steps(25);  // 3 s after the hit
  EXPECT_EQ(before, 2);
  EXPECT_EQ(after, 1);
  EXPECT_FLOAT_EQ(d->CurrentHP(), 100);
}

TEST_F(DamageableTest, ACountdownCutOffByDeactivationStartsAgainOnTheNextHit) {
  Damageable* d = MakeTree(4, 3, 1);
  d->TakeDamage(50);
  d->gameObject().SetActive(false);  // stops its tasks
  // Four seconds, longer than the 3 s interval, so a countdown that had survived would have
  // revived the tree.
  Steps(200);
  d->gameObject().SetActive(true);
  EXPECT_FLOAT_EQ(d->CurrentHP(), 50);
  // Switching the object on again does not resume the countdown; this hit must start a new one.
  // Health drops to 40 and is full again within the 3.1 s that follow.
  d->TakeDamage(10);
  Steps(155);
  EXPECT_FLOAT_EQ(d->CurrentHP(), 100);
}

// The last model is the full one and model 0 the dead one. The table fits the health share times
// (models - 1), rounded up: with three models 60 health gives 1.2 and shows model 2, 50 shows
// model 1, and 1 gives 0.02 and still shows model 1. A single model stays on throughout.
TEST_F(DamageableTest, GraphicShowsTheStageForTheHealthLeft) {
  struct Case {
    int models;
    float hit;
    int shown;
  };
  const std::vector<Case> cases = {{3, 0, 2},   {3, 40, 2}, {3, 50, 1}, {3, 99, 1},
                                   {3, 100, 0}, {1, 50, 0}, {1, 0, 0}};
  for (const Case& c : cases) {
    std::vector<engine::GameObject*> models;
    DamageablePartShaker* shaker = nullptr;
    Damageable* d = MakeDamageable("Tree", {0, 0, 0}, [&](Damageable& t) {
      engine::GameObject* holder = Make("Models", &t.gameObject());
      shaker = holder->AddComponent<DamageablePartShaker>();
      auto* g = t.gameObject().AddComponent<DamageableGraphic>();
      g->damageable = &t;
      g->damageablePartShaker = shaker;
      for (int i = 0; i < c.models; ++i) {
        models.push_back(Make("Stage" + std::to_string(i), holder));
        g->fbxList.push_back(models.back());
      }
    });
    // Checked before any frame has run: waking alone must leave the full model as the one shown.
    for (int i = 0; i < c.models; ++i)
      EXPECT_EQ(models[static_cast<size_t>(i)]->activeSelf(), i == c.models - 1);
    Step();
    d->TakeDamage(c.hit);
    for (int i = 0; i < c.models; ++i)
      EXPECT_EQ(models[static_cast<size_t>(i)]->activeSelf(), i == c.shown)
          << c.models << " models, hit " << c.hit << ", model " << i;
    EXPECT_TRUE(shaker->IsShaking());  // zero hits shake too
    // The tree is removed and a frame run so that the next case starts without it.
    world().Destroy(&d->gameObject());
    Step();
  }
}

TEST_F(DamageableTest, ShakeJoltsAroundTheRestPoseAndSnapsBack) {
  engine::GameObject* go = Make("Piece");
  go->transform().SetPosition({1, 2, 3});
  go->transform().SetEulerAngles({0, 30, 0});
  const engine::Quaternion rest = go->transform().rotation();
  auto* shaker = go->AddComponent<DamageablePartShaker>();
  // Equal bounds fix the duration at 0.2 s, about ten frames, which the loose frame limits further
  // down allow for.
  shaker->durationVec = {0.2f, 0.2f};
  Step();
  shaker->Shake();
  ASSERT_TRUE(shaker->IsShaking());
  // Read without a frame in between, so the first jolt must happen inside Shake(). It lies 0.05 to
  // 0.1 from the rest point; the 1e-4 absorbs float rounding.
  const engine::Vector3 moved = go->transform().position();
  const float d = engine::math::Distance(moved, engine::Vector3{1, 2, 3});
  EXPECT_GE(d, 0.05f - 1e-4f);
  EXPECT_LE(d, 0.1f + 1e-4f);
  shaker->Shake();  // ignored while shaking: the jolt is not replaced
  EXPECT_TRUE(items_test::Near(go->transform().position(), moved));
  int frames = 0;
  // The frame cap turns a shake that does not end into a failure instead of a hang.
  while (shaker->IsShaking() && frames < 100) {
    Step();
    ++frames;
    EXPECT_LE(engine::math::Angle(go->transform().rotation(), rest), 5.3f);
  }
  EXPECT_GT(frames, 5);
  EXPECT_LT(frames, 30);
  EXPECT_TRUE(items_test::Near(go->transform().position(), {1, 2, 3}));
  EXPECT_LE(engine::math::Angle(go->transform().rotation(), rest), 0.01f);
  // An inactive piece does not shake; after reactivation it shakes again.
  go->SetActive(false);
  shaker->Shake();
  EXPECT_FALSE(shaker->IsShaking());
  go->SetActive(true);
  shaker->Shake();
  EXPECT_TRUE(shaker->IsShaking());
}

// The rest pose has to be known even when Start has not run. The object stands away from the
// origin, so a rest point left at zero would show.
TEST_F(DamageableTest, AShakeBeforeTheFirstFrameReturnsToWhereTheObjectStood) {
  engine::GameObject* go = Make("Piece");
  go->transform().SetPosition({4, 0, 4});
  auto* shaker = go->AddComponent<DamageablePartShaker>();
  shaker->Shake();
  for (int i = 0; i < 40 && shaker->IsShaking(); ++i)
    Step();
  EXPECT_FALSE(shaker->IsShaking());
  EXPECT_TRUE(items_test::Near(go->transform().position(), {4, 0, 4}));
}

// A shake cut off mid-jolt, by the object or by the shaker being switched off, leaves the piece
// at its rest position and rotation, and the next shake after switching on starts afresh.
TEST_F(DamageableTest, AShakeSwitchedOffMidShakeEndsAtRest) {
  // The two ways of switching off are plain function pointers, so the same steps run for both.
  struct Case {
    const char* name;
    void (*off)(engine::GameObject&, DamageablePartShaker&);
    void (*on)(engine::GameObject&, DamageablePartShaker&);
  };
  const Case cases[] = {
      {"object", [](engine::GameObject& go, DamageablePartShaker&) { go.SetActive(false); },
       [](engine::GameObject& go, DamageablePartShaker&) { go.SetActive(true); }},
      {"shaker", [](engine::GameObject&, DamageablePartShaker& s) { s.SetEnabled(false); },
       [](engine::GameObject&, DamageablePartShaker& s) { s.SetEnabled(true); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::GameObject* go = Make(std::string("Piece-") + c.name);
    go->transform().SetPosition({1, 2, 3});
    go->transform().SetEulerAngles({0, 30, 0});
    const engine::Quaternion rest = go->transform().rotation();
    auto* shaker = go->AddComponent<DamageablePartShaker>();
    // One second is long enough that the two frames below end well inside the shake.
    shaker->durationVec = {1.0f, 1.0f};
    Step();
    shaker->Shake();
    Steps(2);  // mid-jolt: moved and tilted
    ASSERT_TRUE(shaker->IsShaking());
    // Without this check the rest position tested after switching off would prove nothing.
    ASSERT_FALSE(items_test::Near(go->transform().position(), {1, 2, 3}));
    // No frame follows, so the piece must be put back during the switch itself.
    c.off(*go, *shaker);
    EXPECT_FALSE(shaker->IsShaking());
    EXPECT_TRUE(items_test::Near(go->transform().position(), {1, 2, 3}));
    EXPECT_LE(engine::math::Angle(go->transform().rotation(), rest), 0.01f);
    c.on(*go, *shaker);
    shaker->Shake();
    EXPECT_TRUE(shaker->IsShaking());
  }
}

// The cached lookup keeps its first answer for a collider, even when that answer is none. A
// Damageable added later is found by GetDamageableComponent() but not by GetDamageable(), so it
// has to be in place before the first lookup.
TEST_F(DamageableTest, LookupRemembersCollidersWithoutADamageable) {
  engine::GameObject* go = Make("Prop");
  auto* box = go->AddComponent<engine::BoxCollider>();
  EXPECT_EQ(DamageableExtensions::GetDamageable(box), nullptr);
  auto* d = go->AddComponent<Damageable>();
  EXPECT_EQ(DamageableExtensions::GetDamageable(box), nullptr);  // cached as none
  EXPECT_EQ(DamageableExtensions::GetDamageableComponent(box), d);
  Damageable* tree = MakeDamageable("Tree", {0, 0, 0}, [](Damageable&) {});
  EXPECT_EQ(DamageableExtensions::GetDamageable(tree->damageableTrigger.Get()), tree);
}

TEST_F(DamageableTest, MissingReferencesBreakNothingAndHitsStillWork) {
  // No tool template, no hit volume, no item template. Content must set the templates (they
  // are required fields); a stump made in code still takes hits.
  engine::GameObject* go = MakeInactive("Stump");
  auto* d = go->AddComponent<Damageable>();
  auto* res = go->AddComponent<DamageableResource>();
  res->damageable = d;
  go->SetActive(true);
  EXPECT_EQ(d->DamagerToolName(), "");
  d->TakeDamage(60);
  d->TakeDamage(60);
  EXPECT_FLOAT_EQ(d->CurrentHP(), 0);
  EXPECT_EQ(ItemCount(), 0);
  EXPECT_EQ(res->resourceCount_current, 0);
}

}  // namespace
}  // namespace harvest_test
