// The damager agent and its tools on a vehicle rig driven by its Transform: the tool chooser,
// the in-reach list, the damage step, unlock flags and hiding.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/world.h"
#include "engine/storage/key_value_store.h"
#include "game/harvest/damager_agent.h"
#include "game/harvest/damager_effect.h"
#include "tests/game/harvest/harvest_fixture.h"

namespace harvest_test {
namespace {

// At 60 frames a second, Frames(60) is one second of game time, so the frame counts below convert
// directly to seconds of damage, hiding and revival.
constexpr float kFrame = 1.0f / 60.0f;

// Builds the vehicle and its targets in code. Targets point at a template tool, not at the
// vehicle's own tool, so the two can only be matched through ToolName. That is why `tools` and
// `templates` are separate maps with the same kind of key.
class DamagerAgentTest : public HarvestWorldTest {
 protected:
  void SetUp() override {
    HarvestWorldTest::SetUp();
    // A fresh in-memory store for each test keeps unlock flags written by one test from deciding
    // the tools of the next.
    engine::Store::SetCurrent(engine::KeyValueStore::OpenInMemory());
  }

  /// The vehicle at `position` with the agent, the effect, a detector of radius 8 and one tool
  /// per entry of `tools` (name, power, unlocked by default), each reaching a 4 × 4 box ahead.
  struct ToolDef {
    std::string name;
    int power;
    // Becomes the tool's defaultUnlocked, which counts only while the store holds no flag for that
    // tool.
    bool unlocked = true;
  };
  // Everything is wired while the vehicle is inactive, and SetActive comes last, so no component
  // wakes with its references half set.
  DamagerAgent* MakeVehicle(const engine::Vector3& position, const std::vector<ToolDef>& defs) {
    vehicle = MakeInactive("Vehicle");
    vehicle->transform().SetPosition(position);
    auto* body = vehicle->AddComponent<engine::Rigidbody>();
    // Kinematic and without gravity, the vehicle stays exactly where SetPosition puts it, which
    // the distances in the tests depend on.
    body->SetIsKinematic(true);
    body->SetUseGravity(false);
    agent = vehicle->AddComponent<DamagerAgent>();
    agent->damagerAgentAnimator = vehicle->AddComponent<DamagerAgentAnimator>();
    vehicle->AddComponent<DamagerEffect>()->damagerAgent = agent;
    engine::GameObject* detector = Make("Detector", vehicle);
    auto* sphere = detector->AddComponent<engine::SphereCollider>();
    sphere->SetIsTrigger(true);
    sphere->SetLayer(GameLayers::kDetector);
    sphere->SetRadius(8);
    agent->damageableDetectorTrigger = detector->AddComponent<TriggerHelper>();
    for (const ToolDef& def : defs) {
      engine::GameObject* go = Make(def.name, vehicle);
      auto* tool = go->AddComponent<DamagerTool>();
      tool->ToolName = def.name;
      tool->DamagePower = def.power;
      tool->defaultUnlocked = def.unlocked;
      engine::GameObject* reach = Make("Reach", go);
      auto* box = reach->AddComponent<engine::BoxCollider>();
      box->SetIsTrigger(true);
      box->SetLayer(GameLayers::kToolReach);
      box->SetSize({4, 2, 4});
      // A depth of 4 centred 3 ahead covers z from 1 to 5 in front of the vehicle, and x from -2
      // to 2. The detector reaches 8 all round, so a target is detected before it can be hit.
      box->SetCenter({0, 1, 3});
      tool->effectAreaTrigger = reach->AddComponent<TriggerHelper>();
      tools[def.name] = tool;
    }
    // Subscribed before activation, so `counts` also holds the very first change.
    agent->OnInRangeDamageableChangeEvent.Add([this](int32_t n) { counts.push_back(n); });
    vehicle->SetActive(true);
    return agent;
  }

  /// A damageable needing `toolName`, with `hp` health, at `position`.
  Damageable* MakeTarget(const std::string& name, const std::string& toolName, float hp,
                         const engine::Vector3& position) {
    // One template per tool name is made and then shared. The callback below replaces the default
    // cutter template that MakeDamageable has already assigned.
    if (!templates.contains(toolName)) templates[toolName] = MakeToolTemplate(toolName);
    DamagerTool* tool = templates[toolName];
    return MakeDamageable(name, position, [&](Damageable& d) {
      d.MaxHP = hp;
      // Seconds. Tests that need a dead target to stay dead must finish well inside this time.
      d.reviveInterval = 5;
      d.damagerToolTemplate = tool;
    });
  }

  void MoveVehicle(const engine::Vector3& position) { vehicle->transform().SetPosition(position); }
  void Frames(int n) { Steps(n, kFrame); }

  engine::GameObject* vehicle = nullptr;
  DamagerAgent* agent = nullptr;
  std::map<std::string, DamagerTool*> tools;
  std::map<std::string, DamagerTool*> templates;
  std::vector<int32_t> counts;
};

TEST_F(DamagerAgentTest, ToolsStartHiddenAndTheDetectorShowsTheOneNeeded) {
  // From z = -30 the detector ends at z = -22, far from both targets, so nothing selects a tool
  // yet.
  MakeVehicle({0, 0, -30}, {{"cutter", 20}, {"miner", 20}, {"hand", 20}});
  MakeTarget("Tree", "cutter", 30, {0, 0, 0});
  MakeTarget("Rock", "miner", 30, {0, 0, 40});
  for (auto& [name, tool] : tools)
    EXPECT_FALSE(tool->gameObject().activeSelf()) << name;
  EXPECT_EQ(agent->CurrentDamagerTool(), nullptr);

  // The detector now ends at z = 1, past the tree's near face at -0.5, while the reach box spans
  // only -6 to -2.
  MoveVehicle({0, 0, -7});  // detector reaches the tree, the tool's reach does not
  Frames(3);
  ASSERT_EQ(agent->CurrentDamagerTool(), tools["cutter"]);
  EXPECT_TRUE(tools["cutter"]->gameObject().activeSelf());
  EXPECT_FALSE(tools["miner"]->gameObject().activeSelf());
  EXPECT_TRUE(agent->damageablesInRange.empty());

  // The detector spans z 25 to 41 and meets the rock's near face at 39.5. The tree is far behind,
  // so the choice must switch to the miner.
  MoveVehicle({0, 0, 33});
  Frames(3);
  EXPECT_EQ(agent->CurrentDamagerTool(), tools["miner"]);
  EXPECT_TRUE(tools["miner"]->gameObject().activeSelf());
  EXPECT_FALSE(tools["cutter"]->gameObject().activeSelf());
  MoveVehicle({0, 0, -30});  // leaving the detector changes nothing
  Frames(3);
  EXPECT_EQ(agent->CurrentDamagerTool(), tools["miner"]);
}

TEST_F(DamagerAgentTest, DamagePowerIsDamagePerSecondForEverythingInReach) {
  MakeVehicle({0, 0, -20}, {{"cutter", 20}});
  // The trees stand at x = -1 and 1, both inside the 4 wide reach box, so each should take the
  // full power rather than a share of it.
  Damageable* a = MakeTarget("TreeA", "cutter", 100, {-1, 0, 3});
  Damageable* b = MakeTarget("TreeB", "cutter", 100, {1, 0, 3});
  MoveVehicle({0, 0, 0});
  Frames(5);  // shown, then its reach sees both (trigger reports come with physics steps)
  ASSERT_EQ(agent->damageablesInRange.size(), 2u);
  const float hpA = a->CurrentHP(), hpB = b->CurrentHP();
  // 60 frames of 1/60 s at 20 per second take 20 from each tree.
  Frames(60);
  EXPECT_NEAR(hpA - a->CurrentHP(), 20, 0.01);
  EXPECT_NEAR(hpB - b->CurrentHP(), 20, 0.01);
  EXPECT_EQ(agent->damageablesInRange[0].Get(), a);  // order of entry
}

// A target that dies is removed from the list while the damage step is still going through it. A
// plain index loop would then step over the target that moved into its place.
TEST_F(DamagerAgentTest, TheFirstDyingInAStepDoesNotMakeTheNextMissItsHit) {
  MakeVehicle({0, 0, -20}, {{"cutter", 60}});
  MoveVehicle({0, 0, 0});
  Frames(5);
  // The trees are made one after the other with the vehicle already in place, which fixes A as the
  // first entry. In the ten frames before the check A loses at most 10 of its 30, so it is still
  // alive.
  Damageable* a = MakeTarget("TreeA", "cutter", 30, {-1, 0, 3});
  Frames(5);
  Damageable* b = MakeTarget("TreeB", "cutter", 100, {1, 0, 3});
  Frames(5);
  ASSERT_EQ(agent->damageablesInRange.size(), 2u);
  ASSERT_EQ(agent->damageablesInRange[0].Get(), a);
  ASSERT_GT(a->CurrentHP(), 0);
  // Drops the reports from the two entries, leaving only the change caused by the death.
  counts.clear();
  const float hpB = b->CurrentHP();
  agent->OnDamage(1);  // a takes 60 and dies; b still takes its 60 in the same step
  EXPECT_EQ(a->CurrentHP(), 0);
  EXPECT_NEAR(hpB - b->CurrentHP(), 60, 1e-3);
  ASSERT_EQ(agent->damageablesInRange.size(), 1u);
  EXPECT_EQ(agent->damageablesInRange[0].Get(), b);
  EXPECT_TRUE(log().Contains("OnDamageableExit  name: TreeA"));
  EXPECT_TRUE(log().Contains("OnInRangeDamageablesChanged 111  count: 1"));
  EXPECT_EQ(counts, std::vector<int32_t>{1});
  // While dead it is not taken back, even though the volumes still overlap.
  Frames(10);
  // Ten frames are a sixth of a second, far less than the 5 s revive interval, so A cannot have
  // come back by itself. B keeps at least 25 health and stays listed.
  EXPECT_EQ(agent->damageablesInRange.size(), 1u);
}

TEST_F(DamagerAgentTest, ALockedToolIsShownButHarmless) {
  MakeVehicle({0, 0, -20}, {{"hand", 50, false}});
  Damageable* wall = MakeTarget("Wall", "hand", 100, {0, 0, 3});
  MoveVehicle({0, 0, 0});
  // Unlocked, a power of 50 would take about 25 in these 30 frames.
  Frames(30);
  EXPECT_EQ(agent->CurrentDamagerTool(), tools["hand"]);
  EXPECT_TRUE(tools["hand"]->gameObject().activeSelf());
  EXPECT_FALSE(agent->HasActiveTool());
  EXPECT_EQ(agent->damageablesInRange.size(), 1u);
  EXPECT_FLOAT_EQ(wall->CurrentHP(), 100);
  // Unchanged health alone would not prove this, since a hit of zero damage leaves it at 100 too.
  EXPECT_FALSE(wall->IsTaskRunning(wall->reviveTask()));  // no hit landed at all
}

TEST_F(DamagerAgentTest, TheStoredUnlockFlagOverridesTheDefault) {
  // The key is the tool's name followed by "_isActive". Both flags are written before the tools
  // exist and contradict their defaults, while the hand has no entry and falls back to its own.
  engine::Store::SetInt("cutter_isActive", 0);
  engine::Store::SetInt("miner_isActive", 1);
  MakeVehicle({0, 0, -20}, {{"cutter", 50, true}, {"miner", 50, false}, {"hand", 50, false}});
  EXPECT_FALSE(tools["cutter"]->IsActive());
  EXPECT_TRUE(tools["miner"]->IsActive());
  EXPECT_FALSE(tools["hand"]->IsActive());
  tools["hand"]->SetIsActive(true);
  EXPECT_TRUE(tools["hand"]->IsActive());
  // The fallback of -1 tells a missing entry from a stored 0 or 1.
  EXPECT_EQ(engine::Store::GetInt("hand_isActive", -1), 1);
}

// Without capacity the hits must still arrive each frame and keep pushing the 5 s countdown back.
// If it ran out even once in the 10 s, `revives` would count it.
TEST_F(DamagerAgentTest, WithoutCapacityHitsLandWithZeroDamageAndKeepTheCountdownGoing) {
  MakeVehicle({0, 0, -20}, {{"cutter", 50}});
  agent->capacityAvailability = false;
  Damageable* tree = MakeTarget("Tree", "cutter", 100, {0, 0, 3});
  int changes = 0, revives = 0;
  tree->HPChangedEvent.Add([&](DamagePack p) {
    ++changes;
    EXPECT_FLOAT_EQ(p.DamageAmount, 0);
  });
  tree->BeforReviveEvent.Add([&] { ++revives; });
  MoveVehicle({0, 0, 0});
  Frames(600);  // 10 s, twice the revive interval
  EXPECT_FLOAT_EQ(tree->CurrentHP(), 100);
  // Of 600 frames, up to nine may pass without a hit while the tool is shown and its reach picks
  // up the tree.
  EXPECT_GT(changes, 590);
  EXPECT_EQ(revives, 0);
}

TEST_F(DamagerAgentTest, AnObjectWithZeroHealthIsNotTakenIntoReach) {
  MakeVehicle({0, 0, -20}, {{"cutter", 50}});
  Damageable* stump = MakeTarget("Stump", "cutter", 100, {0, 0, 3});
  stump->TakeDamage(100);
  stump->damageableTrigger->SetEnabled(true);  // still overlapping, as a content slip could do
  MoveVehicle({0, 0, 0});
  Frames(5);
  EXPECT_TRUE(agent->damageablesInRange.empty());
  // No report at all means the stump was refused, not added and then removed again.
  EXPECT_TRUE(counts.empty());
}

TEST_F(DamagerAgentTest, ADestroyedDamageableLeavesTheListWithoutACrash) {
  // At a power of 1 the tree loses next to nothing, so only its destruction can empty the list.
  MakeVehicle({0, 0, -20}, {{"cutter", 1}});
  Damageable* tree = MakeTarget("Tree", "cutter", 100, {0, 0, 3});
  MoveVehicle({0, 0, 0});
  Frames(3);
  ASSERT_EQ(agent->damageablesInRange.size(), 1u);
  world().Destroy(&tree->gameObject());
  Frames(3);
  EXPECT_TRUE(agent->damageablesInRange.empty());
  EXPECT_EQ(counts.back(), 0);
}

TEST_F(DamagerAgentTest, HideWaitsAFrameOrTwoSecondsAndShowCancelsIt) {
  // There are no damageables here, so the agent has no reason to show a tool and the explicit
  // calls alone decide.
  MakeVehicle({0, 0, -20}, {{"cutter", 1}, {"hand", 1}});
  DamagerTool* cutter = tools["cutter"];
  cutter->Show();
  cutter->Hide(true);
  EXPECT_TRUE(cutter->gameObject().activeSelf());
  cutter->Show();  // before the next frame: stays shown
  Frames(3);
  EXPECT_TRUE(cutter->gameObject().activeSelf());
  EXPECT_FALSE(cutter->IsHiding());

  cutter->Hide(true);
  Frames(1);
  EXPECT_FALSE(cutter->gameObject().activeSelf());

  cutter->Show();
  cutter->Hide(false);
  // 110 frames are about 1.83 s, just short of the two second delay. The 15 after them bring it to
  // about 2.08 s, just past it.
  Frames(110);
  EXPECT_TRUE(cutter->gameObject().activeSelf());
  Frames(15);
  EXPECT_FALSE(cutter->gameObject().activeSelf());

  DamagerTool* hand = tools["hand"];
  // A tool that is not hideable ignores Hide, even the quick form that took one frame above.
  hand->isHideable = false;
  hand->Show();
  hand->Hide(true);
  Frames(3);
  EXPECT_TRUE(hand->gameObject().activeSelf());
}

TEST_F(DamagerAgentTest, AToolNameNoToolHasIsOneErrorNamingTheObject) {
  MakeVehicle({0, 0, -20}, {{"cutter", 1}});
  MakeTarget("Statue", "chisel", 100, {0, 0, 0});
  // At z = -7 the detector touches the statue, and at z = -30 it has left it, so each pass is a
  // new entry that could log the error again.
  for (int pass = 0; pass < 2; ++pass) {  // in, out and in again: still one line
    MoveVehicle({0, 0, -7});
    Frames(5);
    MoveVehicle({0, 0, -30});
    Frames(5);
  }
  EXPECT_EQ(log().Count("harvest: DamagerAgent 'Vehicle': damageable 'Statue' needs the tool "
                        "'chisel', which no tool of this agent has"),
            1);
  EXPECT_EQ(agent->CurrentDamagerTool(), nullptr);
}

}  // namespace
}  // namespace harvest_test
