#include <gtest/gtest.h>

#include <functional>

#include "engine/physics/physics_state.h"
#include "tests/engine/physics/physics_fixture.h"

namespace physics_test {
namespace {

using engine::Vector3;
using Journal = std::vector<std::string>;

class TriggerTest : public PhysicsTest {
 protected:
  /// A ball resting on the ground inside a zone, after the enter reports went out.
  engine::Rigidbody* BallRestingInZone() {
    Ground();
    Zone("zone", {0, 0.55f, 0}, {4, 1, 4});
    engine::Rigidbody* ball = BodySphere("ball", {0, 0.25f, 0});
    Record(&ball->gameObject());
    Steps(5);
    EXPECT_EQ(journal, (Journal{"zone enter ball", "ball enter zone"}));
    journal.clear();
    return ball;
  }
};

TEST_F(TriggerTest, FallingBodyEntersOnceAndExitsWhenItLeaves) {
  Ground(-10);
  Zone("zone", {0, 3, 0}, {2, 1, 2});  // y from 2.5 to 3.5
  engine::Rigidbody* ball = BodySphere("ball", {0, 6, 0});
  Recorder* ballRecorder = Record(&ball->gameObject());
  Steps(150);
  EXPECT_EQ(journal,
            (Journal{"zone enter ball", "ball enter zone", "zone exit ball", "ball exit zone"}));
  // Each report comes after the first step that ends in (or out of) the zone: the ball's bottom
  // is just below the zone's top at the enter, its top just below the zone's bottom at the exit.
  constexpr float kOneStep = 0.2f;  // more than the ball falls in a step here
  const float bottom = ballRecorder->positionAtEnter.y - 0.25f;
  EXPECT_LT(bottom, 3.5f);
  EXPECT_GT(bottom, 3.5f - kOneStep);
  const float top = ballRecorder->positionAtExit.y + 0.25f;
  EXPECT_LT(top, 2.5f);
  EXPECT_GT(top, 2.5f - kOneStep);
}

TEST_F(TriggerTest, RestingBodyStaysInWithoutRepeatsAfterFallingAsleep) {
  engine::Rigidbody* ball = BallRestingInZone();
  Steps(400);  // long enough for the body to sleep
  EXPECT_FALSE(ball->state->body->isActive());
  EXPECT_EQ(journal, Journal{});
  EXPECT_NEAR(ball->transform().position().y, 0.25f, 0.02f);
}

struct LeaveCase {
  const char* name;
  std::function<void(engine::Rigidbody* ball, engine::BoxCollider* zone)> change;
};

class TriggerLeaveTest : public TriggerTest, public ::testing::WithParamInterface<LeaveCase> {};

// Hangs the zone two levels below a new root at `at` (keeping its place) and lets a step read it,
// so that a later change of the root reaches the zone only through its ancestors.
engine::Transform& HangUnder(engine::BoxCollider* zone, const Vector3& at) {
  engine::World& w = zone->world();
  engine::GameObject* top = w.CreateGameObject("top", nullptr);
  top->transform().SetPosition(at);
  engine::GameObject* middle = w.CreateGameObject("middle", &top->transform());
  zone->transform().SetParent(&middle->transform());
  w.Step(0.02f);
  return top->transform();
}

// Each change leaves the ball diagonally off a corner of the zone: their bounds still overlap,
// the shapes do not (the corner edge is 0.28 from the ball's centre, its radius 0.25).
TEST_P(TriggerLeaveTest, ASleepingBodyLeavesWhenCodeChangesEitherSide) {
  engine::Rigidbody* ball = BallRestingInZone();
  Steps(300);
  ASSERT_FALSE(ball->state->body->isActive());
  auto* zone = world().Find("zone")->GetComponent<engine::BoxCollider>();
  GetParam().change(ball, zone);
  Step();
  EXPECT_EQ(journal, (Journal{"zone exit ball", "ball exit zone"}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TriggerLeaveTest,
    ::testing::Values(LeaveCase{"BodyMovedByItsTransform",
                                [](engine::Rigidbody* ball, engine::BoxCollider*) {
                                  ball->transform().SetPosition({2.2f, 0.25f, 2.2f});
                                }},
                      LeaveCase{"BodyTeleported",
                                [](engine::Rigidbody* ball, engine::BoxCollider*) {
                                  ball->SetPosition({-2.2f, 0.25f, -2.2f});
                                }},
                      LeaveCase{"ZoneMoved",
                                [](engine::Rigidbody*, engine::BoxCollider* zone) {
                                  zone->transform().SetPosition({-2.2f, 0.55f, -2.2f});
                                }},
                      LeaveCase{"ZoneMovedByAnAncestor",
                                [](engine::Rigidbody*, engine::BoxCollider* zone) {
                                  HangUnder(zone, {1, 0, 1}).SetPosition({-1.2f, 0, -1.2f});
                                }},
                      // About a root at (20, 0.55, 20), a 0.9 scale takes the zone to the
                      // place and size of the shrunk case below.
                      LeaveCase{"ZoneScaledByAnAncestor",
                                [](engine::Rigidbody*, engine::BoxCollider* zone) {
                                  HangUnder(zone, {20, 0.55f, 20}).SetLocalScale({0.9f, 1, 0.9f});
                                }},
                      LeaveCase{"ZoneShrunk",
                                [](engine::Rigidbody*, engine::BoxCollider* zone) {
                                  zone->SetSize({3.6f, 1, 3.6f});
                                  zone->SetCenter({2, 0, 2});
                                }}),
    [](const auto& info) { return std::string(info.param.name); });

struct SwitchCase {
  const char* name;
  bool toggleTrigger;   // else the other collider
  bool byObject;        // deactivate the object instead of disabling the collider
  bool otherIsTrigger;  // a trigger on a kinematic body instead of a resting ball
};

class TriggerSwitchTest : public TriggerTest, public ::testing::WithParamInterface<SwitchCase> {
 protected:
  /// A trigger on a kinematic body inside a static zone, after the enter reports went out.
  void ProbeInZone() {
    Zone("zone", {0, 0.55f, 0}, {4, 1, 4});
    engine::GameObject* probe = MakeInactive("ball");
    probe->transform().SetPosition({0, 0.25f, 0});
    probe->AddComponent<engine::SphereCollider>()->SetIsTrigger(true);
    probe->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
    Record(probe);
    probe->SetActive(true);
    Step();
    EXPECT_EQ(journal, (Journal{"zone enter ball", "ball enter zone"}));
    journal.clear();
  }
};

TEST_P(TriggerSwitchTest, OffWhileInsideGivesNoExitAndOnWhileOverlappingGivesAnEnter) {
  const SwitchCase& c = GetParam();
  if (c.otherIsTrigger) {
    ProbeInZone();
  } else {
    BallRestingInZone();
  }
  engine::GameObject* zone = world().Find("zone");
  engine::GameObject* target = c.toggleTrigger ? zone : world().Find("ball");
  auto toggle = [&](bool on) {
    if (c.byObject) {
      target->SetActive(on);
    } else {
      target->GetComponent<engine::Collider>()->SetEnabled(on);
    }
  };
  toggle(false);
  Steps(3);
  EXPECT_EQ(journal, Journal{});
  toggle(true);
  EXPECT_EQ(journal, Journal{});  // reported after the next step, not at once
  Step();
  // Of two triggers the one registered first hears first; switching on registers anew.
  if (c.otherIsTrigger && c.toggleTrigger) {
    EXPECT_EQ(journal, (Journal{"ball enter zone", "zone enter ball"}));
  } else {
    EXPECT_EQ(journal, (Journal{"zone enter ball", "ball enter zone"}));
  }
  Steps(3);
  EXPECT_EQ(journal.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TriggerSwitchTest,
    ::testing::Values(SwitchCase{"TriggerDisabled", true, false, false},
                      SwitchCase{"TriggerObjectInactive", true, true, false},
                      SwitchCase{"SolidDisabled", false, false, false},
                      SwitchCase{"SolidObjectInactive", false, true, false},
                      SwitchCase{"TriggerDisabledBesideATrigger", true, false, true},
                      SwitchCase{"OtherTriggerDisabled", false, false, true},
                      SwitchCase{"OtherTriggerObjectInactive", false, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct DestroyCase {
  const char* name;
  bool destroyTrigger;
  bool immediate;
};

class TriggerDestroyTest : public TriggerTest, public ::testing::WithParamInterface<DestroyCase> {};

TEST_P(TriggerDestroyTest, DestroyedObjectsGiveNoFurtherReports) {
  const DestroyCase& c = GetParam();
  engine::Rigidbody* ball = BallRestingInZone();
  engine::GameObject* zone = world().Find("zone");
  engine::GameObject* victim = c.destroyTrigger ? zone : &ball->gameObject();
  const int before = physics().collisionObjectCount();
  if (c.immediate) {
    world().DestroyImmediate(victim);
  } else {
    world().Destroy(victim);
  }
  Steps(5);
  EXPECT_EQ(journal, Journal{});
  EXPECT_EQ(physics().collisionObjectCount(), before - 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, TriggerDestroyTest,
                         ::testing::Values(DestroyCase{"TriggerAtEndOfFrame", true, false},
                                           DestroyCase{"TriggerImmediately", true, true},
                                           DestroyCase{"SolidAtEndOfFrame", false, false},
                                           DestroyCase{"SolidImmediately", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TriggerTest, IgnoredLayerPairGivesNoReportsUntilTheMatrixAllowsItAgain) {
  Ground();
  Zone("zone", {0, 0.55f, 0}, {4, 1, 4}, 5);
  engine::Physics::IgnoreLayerCollision(3, 5);
  EXPECT_TRUE(engine::Physics::GetIgnoreLayerCollision(5, 3));
  BodySphere("ignored", {0, 0.25f, 0}, 0.25f, 3);
  BodySphere("seen", {1, 0.25f, 0}, 0.25f, 4);
  Steps(5);
  EXPECT_EQ(journal, Journal{"zone enter seen"});
  journal.clear();
  engine::Physics::IgnoreLayerCollision(3, 5, false);
  Step();
  EXPECT_EQ(journal, Journal{"zone enter ignored"});
}

// Who reports to whom. Object "a" is moved by its Transform through object "b", which rests
// where it was put; either may be a trigger or a solid, on nothing, a dynamic body (no gravity)
// or a kinematic one.
enum class Rides { kNothing, kDynamicBody, kKinematicBody };

struct Side {
  Rides rides;
  bool trigger;
};

struct RuleCase {
  const char* name;
  Side a, b;
  bool reports;
};

class TriggerRuleTest : public TriggerTest, public ::testing::WithParamInterface<RuleCase> {
 protected:
  engine::GameObject* MakeSide(const std::string& name, const Side& side, float x) {
    engine::GameObject* go = MakeInactive(name);
    go->transform().SetPosition({x, 0, 0});
    go->AddComponent<engine::BoxCollider>()->SetIsTrigger(side.trigger);
    if (side.rides != Rides::kNothing) {
      auto* body = go->AddComponent<engine::Rigidbody>();
      body->SetUseGravity(false);
      body->SetIsKinematic(side.rides == Rides::kKinematicBody);
    }
    Record(go);
    go->SetActive(true);
    return go;
  }
};

TEST_P(TriggerRuleTest, APairReportsOnlyWhenOneSideRidesOnABody) {
  const RuleCase& c = GetParam();
  engine::GameObject* a = MakeSide("a", c.a, -3);
  MakeSide("b", c.b, 0);
  for (int i = 0; i < 60; ++i) {
    a->transform().Translate({0.1f, 0, 0});
    Step();
  }
  EXPECT_NEAR(a->transform().position().x, 3, 1e-3f);
  if (!c.reports) {
    EXPECT_EQ(journal, Journal{});
    return;
  }
  // The trigger side hears first; of two triggers, the one registered first ("a").
  const std::string first = c.a.trigger ? "a" : "b", second = c.a.trigger ? "b" : "a";
  EXPECT_EQ(journal, (Journal{first + " enter " + second, second + " enter " + first,
                              first + " exit " + second, second + " exit " + first}));
}

constexpr Side kStaticSolid{Rides::kNothing, false};
constexpr Side kStaticTrigger{Rides::kNothing, true};
constexpr Side kDynamicSolid{Rides::kDynamicBody, false};
constexpr Side kDynamicTrigger{Rides::kDynamicBody, true};
constexpr Side kKinematicSolid{Rides::kKinematicBody, false};
constexpr Side kKinematicTrigger{Rides::kKinematicBody, true};

INSTANTIATE_TEST_SUITE_P(
    Cases, TriggerRuleTest,
    ::testing::Values(
        // Nothing rides on a body: a volume carried by code without one meets no static thing.
        RuleCase{"StaticTriggerThroughStaticSolid", kStaticTrigger, kStaticSolid, false},
        RuleCase{"StaticSolidThroughStaticTrigger", kStaticSolid, kStaticTrigger, false},
        RuleCase{"StaticTriggerThroughStaticTrigger", kStaticTrigger, kStaticTrigger, false},
        // One side rides on a body, kinematic or dynamic.
        RuleCase{"KinematicTriggerThroughStaticSolid", kKinematicTrigger, kStaticSolid, true},
        RuleCase{"KinematicTriggerThroughStaticTrigger", kKinematicTrigger, kStaticTrigger, true},
        RuleCase{"KinematicSolidThroughStaticTrigger", kKinematicSolid, kStaticTrigger, true},
        RuleCase{"DynamicTriggerThroughStaticSolid", kDynamicTrigger, kStaticSolid, true},
        RuleCase{"DynamicTriggerThroughStaticTrigger", kDynamicTrigger, kStaticTrigger, true},
        RuleCase{"DynamicSolidThroughStaticTrigger", kDynamicSolid, kStaticTrigger, true},
        RuleCase{"StaticTriggerThroughDynamicSolid", kStaticTrigger, kDynamicSolid, true},
        RuleCase{"StaticTriggerThroughKinematicSolid", kStaticTrigger, kKinematicSolid, true},
        RuleCase{"StaticTriggerThroughKinematicTrigger", kStaticTrigger, kKinematicTrigger, true},
        RuleCase{"StaticSolidThroughDynamicTrigger", kStaticSolid, kDynamicTrigger, true},
        // Both ride on bodies of their own.
        RuleCase{"KinematicTriggerThroughKinematicTrigger", kKinematicTrigger, kKinematicTrigger,
                 true},
        RuleCase{"DynamicTriggerThroughKinematicSolid", kDynamicTrigger, kKinematicSolid, true},
        RuleCase{"KinematicSolidThroughDynamicTrigger", kKinematicSolid, kDynamicTrigger, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A static trigger at the origin and a kinematic solid that comes to rest `x` away on the x
// axis: the pair reports exactly when the shapes overlap, for every kind of shape.
enum class Shape { kBox, kSphere, kCapsule };

struct ShapeCase {
  const char* name;
  Shape trigger, solid;
  float x;
  bool overlaps;
};

class TriggerShapeTest : public TriggerTest, public ::testing::WithParamInterface<ShapeCase> {
 protected:
  // Unit sizes: a 1 m box, a sphere of radius 0.5, an upright capsule of radius 0.3.
  engine::GameObject* MakeShape(const std::string& name, Shape shape, bool trigger, float x) {
    engine::GameObject* go = MakeInactive(name);
    go->transform().SetPosition({x, 0, 0});
    engine::Collider* c = nullptr;
    switch (shape) {
      case Shape::kBox:
        c = go->AddComponent<engine::BoxCollider>();
        break;
      case Shape::kSphere:
        c = go->AddComponent<engine::SphereCollider>();
        break;
      case Shape::kCapsule: {
        auto* capsule = go->AddComponent<engine::CapsuleCollider>();
        capsule->SetRadius(0.3f);
        c = capsule;
        break;
      }
    }
    c->SetIsTrigger(trigger);
    if (!trigger) {
      auto* body = go->AddComponent<engine::Rigidbody>();
      body->SetUseGravity(false);
      body->SetIsKinematic(true);
    }
    Record(go);
    go->SetActive(true);
    return go;
  }
};

TEST_P(TriggerShapeTest, ReportsExactlyWhenTheShapesOverlap) {
  const ShapeCase& c = GetParam();
  MakeShape("zone", c.trigger, true, 0);
  MakeShape("solid", c.solid, false, c.x);
  Steps(3);
  EXPECT_EQ(journal, c.overlaps ? (Journal{"zone enter solid", "solid enter zone"}) : Journal{});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TriggerShapeTest,
    ::testing::Values(
        // Faces and round sides touch at 1 m (0.8 m for the capsule's 0.3 m against 0.5 m).
        ShapeCase{"BoxBoxIn", Shape::kBox, Shape::kBox, 0.98f, true},
        ShapeCase{"BoxBoxOut", Shape::kBox, Shape::kBox, 1.02f, false},
        ShapeCase{"BoxSphereIn", Shape::kBox, Shape::kSphere, 0.98f, true},
        ShapeCase{"BoxSphereOut", Shape::kBox, Shape::kSphere, 1.02f, false},
        ShapeCase{"SphereSphereIn", Shape::kSphere, Shape::kSphere, 0.98f, true},
        ShapeCase{"SphereSphereOut", Shape::kSphere, Shape::kSphere, 1.02f, false},
        ShapeCase{"SphereCapsuleIn", Shape::kSphere, Shape::kCapsule, 0.78f, true},
        ShapeCase{"SphereCapsuleOut", Shape::kSphere, Shape::kCapsule, 0.82f, false},
        ShapeCase{"CapsuleBoxIn", Shape::kCapsule, Shape::kBox, 0.78f, true},
        ShapeCase{"CapsuleBoxOut", Shape::kCapsule, Shape::kBox, 0.82f, false},
        // Deep inside: the cores overlap too.
        ShapeCase{"BoxInsideBox", Shape::kBox, Shape::kBox, 0.1f, true},
        ShapeCase{"SphereInsideBox", Shape::kBox, Shape::kSphere, 0.0f, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TriggerTest, SomePairsNeverReport) {
  // Two static triggers overlapping each other; a station whose solid base and trigger area
  // share an object; a falling body carrying two overlapping triggers and nothing solid.
  Zone("a", {0, 0, 0}, {2, 2, 2});
  Zone("b", {0.5f, 0, 0}, {2, 2, 2});
  engine::GameObject* station = Make("station");
  station->transform().SetPosition({10, 0, 0});
  Record(station);
  AddBox(station, {2, 1, 2}, false);
  AddBox(station, {3, 3, 3}, true);
  engine::GameObject* ghost = MakeInactive("ghost");
  ghost->transform().SetPosition({-10, 5, 0});
  ghost->AddComponent<engine::SphereCollider>()->SetIsTrigger(true);
  ghost->AddComponent<engine::Rigidbody>();
  Record(ghost);
  engine::GameObject* reach = Make("reach", ghost);
  Record(reach);
  AddBox(reach, {2, 2, 2}, true);
  ghost->SetActive(true);
  Steps(100);
  EXPECT_EQ(journal, Journal{});
  EXPECT_LT(ghost->transform().position().y, -10);  // fell through everything
  EXPECT_EQ(reach->GetComponent<engine::Collider>()->attachedRigidbody(),
            ghost->GetComponent<engine::Rigidbody>());
}

TEST_F(TriggerTest, ABodyLeavingOrJoiningChangesWhatAStaticTriggerMeets) {
  // A probe on a kinematic body rests inside a static zone; both are triggers.
  Zone("zone", {0, 0, 0}, {2, 2, 2});
  engine::GameObject* probe = MakeInactive("probe");
  probe->AddComponent<engine::SphereCollider>()->SetIsTrigger(true);
  auto* body = probe->AddComponent<engine::Rigidbody>();
  body->SetIsKinematic(true);
  Record(probe);
  probe->SetActive(true);
  Step();
  EXPECT_EQ(journal, (Journal{"zone enter probe", "probe enter zone"}));
  journal.clear();
  // Without its body the probe is a static volume, which the zone does not meet; the body
  // switched on again brings the pair back.
  body->SetEnabled(false);
  Steps(2);
  EXPECT_EQ(journal, (Journal{"zone exit probe", "probe exit zone"}));
  journal.clear();
  body->SetEnabled(true);
  Steps(2);
  EXPECT_EQ(journal, (Journal{"zone enter probe", "probe enter zone"}));
}

TEST_F(TriggerTest, TriggerRidingOnABodyReportsOtherCollidersButNotItsOwnBody) {
  Ground();
  engine::Rigidbody* crate = BodyBox("crate", {0, 3, 0});
  engine::GameObject* sensor = Make("sensor", &crate->gameObject());
  sensor->transform().SetLocalPosition({0, -0.5f, 0});
  Record(sensor);
  AddBox(sensor, {1.2f, 0.4f, 1.2f}, true);
  Steps(100);
  EXPECT_EQ(journal, Journal{"sensor enter ground"});
  EXPECT_EQ(sensor->GetComponent<engine::Collider>()->attachedRigidbody(), crate);
}

TEST_F(TriggerTest, ReportsGoInRegistrationOrderAndSkipCollidersSwitchedOffMeanwhile) {
  Ground();
  Zone("first", {0, 0.55f, 0}, {4, 1, 4});
  engine::BoxCollider* second = Zone("second", {0, 0.55f, 0}, {4, 1, 4});
  Zone("third", {0, 0.55f, 0}, {4, 1, 4});
  engine::Rigidbody* ball = BodySphere("ball", {0, 0.25f, 0});
  Record(&ball->gameObject());
  // When the first zone hears of the ball it switches the second zone off.
  world().Find("first")->AddComponent<Switcher>()->victim = second;
  Step();
  EXPECT_EQ(journal, (Journal{"first enter ball", "ball enter first", "third enter ball",
                              "ball enter third"}));
}

}  // namespace
}  // namespace physics_test
