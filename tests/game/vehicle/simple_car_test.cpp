#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/input/input_system.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/vehicle/input_manager.h"
#include "game/vehicle/input_provider.h"
#include "game/vehicle/simple_car.h"
#include "tests/support/world_fixture.h"

namespace {

using engine::Vector3;
namespace math = engine::math;

constexpr float kStep = 0.02f;

bool Finite(const Vector3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A vehicle at (0, 1, 0) facing +z with wheel points at (±0.9, 0, ±1.3), the ride height
// above ground whose top is at y 0. Drag and touch events go straight into the manager's
// events, as the manager raises them.
class SimpleCarTest : public testkit::WorldTest {
 protected:
  SimpleCarTest() { Prepare(); }

  // Input system and provider for the current world.
  void Prepare() {
    engine::InputSystem::Install(world());
    engine::GameObject* tmpl = world().CreateTemplate("InputManager");
    world().DontDestroyOnLoad(*tmpl);
    provider = std::make_unique<InputProvider>();
    provider->_template = tmpl->AddComponent<InputManager>();
  }
  // A new, empty world for the next case of a table.
  void FreshWorld() {
    world_.reset();
    world_ = std::make_unique<engine::World>();
    Prepare();
  }

  void Ground(const Vector3& centre, const Vector3& size, int layer = 0) {
    engine::GameObject* go = Make("Ground");
    go->transform().SetPosition(centre);
    auto* box = go->AddComponent<engine::BoxCollider>();
    box->SetSize(size);
    box->SetLayer(layer);
  }
  // Level ground, top at y 0, along the +z axis from z -20 to 140. Tiles of 20: ray hits on
  // much larger boxes are off by millimetres.
  void FlatGround() {
    for (float z = -10; z < 140; z += 20)
      Ground({0, -0.5f, z}, {20, 1, 20});
  }

  struct CarOptions {
    bool rigidbody = false;
    bool assignBody = true;
    bool allWheels = true;
  };
  SimpleCar* MakeCar(const CarOptions& o) {
    Step(kStep);  // new colliders reach the ray casts with a physics step, as in a loaded scene
    engine::GameObject* root = MakeInactive("Vehicle");
    root->transform().SetPosition({0, 1, 0});
    auto* c = root->AddComponent<SimpleCar>();
    c->inputProvider = provider.get();
    c->groundLayer = engine::LayerMask::Layer(0);
    auto wheel = [&](const char* name, float x, float z) {
      engine::GameObject* w = Make(name, root);
      w->transform().SetLocalPosition({x, 0, z});
      return engine::Ref<engine::Transform>(&w->transform());
    };
    c->wheel_FR = wheel("FR", 0.9f, 1.3f);
    c->wheel_FL = wheel("FL", -0.9f, 1.3f);
    c->wheel_RR = wheel("RR", 0.9f, -1.3f);
    if (o.allWheels) c->wheel_RL = wheel("RL", -0.9f, -1.3f);
    if (o.rigidbody) {
      auto* body = root->AddComponent<engine::Rigidbody>();
      body->SetUseGravity(false);
      auto* box = root->AddComponent<engine::BoxCollider>();
      box->SetSize({2, 1, 3});
      box->SetLayer(8);  // not ground: the wheel rays pass it
      if (o.assignBody) c->m_rigidbody = body;
    }
    root->SetActive(true);
    manager = world().FindObjectOfType<InputManager>();
    return c;
  }
  SimpleCar* MakeCar() { return MakeCar(CarOptions{}); }

  void Drag(const Vector3& direction, float power) {
    manager->OnDragEvent.Invoke(direction, power);
  }
  void Release() { manager->OnTouchEvent.Invoke(false); }
  float Yaw() const { return car->transform().eulerAngles().y; }
  Vector3 Position() const { return car->transform().position(); }

  std::unique_ptr<InputProvider> provider;
  InputManager* manager = nullptr;
  SimpleCar* car = nullptr;
};

TEST_F(SimpleCarTest, SubscribesThroughTheProviderAtCreation) {
  FlatGround();
  car = MakeCar();
  ASSERT_NE(manager, nullptr) << "the first subscription created the manager";
  EXPECT_EQ(manager->OnDragEvent.Count(), 1);
  EXPECT_EQ(manager->OnTouchEvent.Count(), 1);
  Steps(10);
  EXPECT_TRUE(math::Equal(Position(), {0, 1, 0})) << "at rest on level ground";
  EXPECT_NEAR(Yaw(), 0, 1e-3f);
}

TEST_F(SimpleCarTest, FullSteeringTurnsFortyDegreesPerStep) {
  FlatGround();
  car = MakeCar();
  Drag({1, 0, 0}, 0);  // 90 degrees right of the heading, no throttle
  EXPECT_FLOAT_EQ(car->input_RotationAmount, 1);
  Step(kStep);
  EXPECT_NEAR(Yaw(), 40, 1e-3f);
  Step(kStep);
  EXPECT_NEAR(Yaw(), 80, 1e-3f);
}

TEST_F(SimpleCarTest, SteeringDemandFromTheDragAngle) {
  struct Case {
    Vector3 direction;
    Vector3 offsetRotation;
    float expected;
  };
  const Case cases[] = {
      {{1, 0, 0}, {0, 0, 0}, 1},       // 90 right
      {{0, 0, -1}, {0, 0, 0}, 1},      // straight behind counts as right
      {{-1, 0, -1}, {0, 0, 0}, -1},    // 135 left, clamped
      {{-1, 0, 1}, {0, 0, 0}, -0.5f},  // 45 left
      {{0, 0, 1}, {0, 0, 0}, 0},       // ahead
      {{0, 0, 1}, {0, 45, 0}, 0.5f},   // offset turns the drag 45 right
      {{0, 1, 0}, {0, 0, 0}, 0},       // no horizontal part
  };
  FlatGround();
  car = MakeCar();
  for (const Case& c : cases) {
    car->offsetRotation = c.offsetRotation;
    Drag(c.direction, 1);
    EXPECT_NEAR(car->input_RotationAmount, c.expected, 1e-5f)
        << math::ToString(c.direction) << " offset " << math::ToString(c.offsetRotation);
  }
}

TEST_F(SimpleCarTest, DragStraightBehindTurnsRightWhileDrivingOn) {
  FlatGround();
  car = MakeCar();
  Drag({0, 0, -1}, 1);
  Step(kStep);
  EXPECT_NEAR(Yaw(), 40, 1e-3f);
  // Throttle 0.3 after one step (5 × 0.02 × 3), moving along the old heading.
  EXPECT_NEAR(car->moveAmountSmoothed, 0.3f, 1e-6f);
  EXPECT_NEAR(Position().z, 0.3f * 10 * kStep, 1e-4f);
  EXPECT_NEAR(car->CurrentSpeed(), 0.3f * 10 * kStep, 1e-6f);
}

TEST_F(SimpleCarTest, ZeroDirectionSetsThrottleButNoSteering) {
  FlatGround();
  car = MakeCar();
  Drag({0, 0, 0}, 0.6f);
  EXPECT_FLOAT_EQ(car->input_MoveAmount, 0.6f);
  EXPECT_FLOAT_EQ(car->input_RotationAmount, 0);
  Steps(5, kStep);
  EXPECT_NEAR(Yaw(), 0, 1e-3f);
  EXPECT_GT(Position().z, 0);
}

TEST_F(SimpleCarTest, ReleaseZeroesInputsAndTheVehicleCoastsToAStop) {
  FlatGround();
  car = MakeCar();
  Drag({0, 0, 1}, 1);
  Steps(100, kStep);
  const float throttle = car->moveAmountSmoothed;
  ASSERT_GT(throttle, 0.99f);

  Release();
  EXPECT_EQ(car->input_MoveAmount, 0);
  EXPECT_EQ(car->input_RotationAmount, 0);
  Step(kStep);
  EXPECT_NEAR(car->moveAmountSmoothed, throttle * 0.7f, 1e-5f) << "decays, not at once";
  EXPECT_GT(car->CurrentSpeed(), 0.1f);

  float previousZ = Position().z;
  for (int i = 0; i < 100; ++i) {
    Step(kStep);
    ASSERT_GE(Position().z, previousZ) << "no reverse";
    previousZ = Position().z;
  }
  EXPECT_LT(car->CurrentSpeed(), 1e-6f);
  EXPECT_NEAR(Position().x, 0, 1e-4f) << "along the heading";
  EXPECT_NEAR(Position().y, 1, 1e-4f);
}

TEST_F(SimpleCarTest, WheelsOffALedgeDecaySlowly) {
  struct Case {
    const char* name;
    float upperZ, lowerZ;  // centres of a 20 long upper deck (top 0) and lower deck (top -1.5)
    float move, rotation;  // expected after one step from throttle 0.8, steering 0.5
  };
  const Case cases[] = {
      // Rear wheels over the drop: throttle decays by 0.5 × dt, steering follows the input.
      {"rear off", 10, -10, 0.8f - 0.8f * 0.5f * kStep, 1},
      // Front wheels over the drop: steering decays by 0.1 × dt, throttle follows the input.
      {"front off", -10, 10, 0.8f + (1 - 0.8f) * 0.3f, 0.5f - 0.5f * 0.1f * kStep},
  };
  for (const Case& c : cases) {
    FreshWorld();
    Ground({0, -0.5f, c.upperZ}, {20, 1, 20});
    Ground({0, -2.0f, c.lowerZ}, {20, 1, 20});
    car = MakeCar();
    car->moveAmountSmoothed = 0.8f;
    car->forwardSpringSpeed = 8;  // steady speed: no pitch spring
    car->rotationAmountSmoothed = 0.5f;
    Drag({1, 0, 0}, 1);
    Step(kStep);
    EXPECT_NEAR(car->moveAmountSmoothed, c.move, 1e-6f) << c.name;
    EXPECT_NEAR(car->rotationAmountSmoothed, c.rotation, 1e-6f) << c.name;
  }
}

TEST_F(SimpleCarTest, DrivesOffALedgeAndLandsOnTheLowerGround) {
  Ground({0, -0.5f, 0}, {20, 1, 20});    // upper deck ends at z 10
  Ground({0, -2.0f, 60}, {20, 1, 100});  // lower deck, top at -1.5
  car = MakeCar();
  Drag({0, 0, 1}, 1);
  Steps(150, kStep);
  EXPECT_GT(Position().z, 15);
  EXPECT_NEAR(Position().y, -0.5f, 1e-3f) << "ride height above the lower deck";
  EXPECT_NEAR(car->transform().forward().y, 0, 1e-3f) << "level again";
  EXPECT_GT(car->CurrentSpeed(), 0.15f) << "still driving";
}

TEST_F(SimpleCarTest, TurnsAboutItsOwnUpAxisOnASlope) {
  // A slope rising 10 degrees towards +z; the vehicle stands on it facing uphill.
  engine::GameObject* go = Make("Slope");
  go->transform().SetPosition({0, -0.5f, 0});
  go->transform().SetEulerAngles({-10, 0, 0});
  go->AddComponent<engine::BoxCollider>()->SetSize({20, 1, 40});
  const Vector3 normal = go->transform().up();
  car = MakeCar();
  Step(kStep);  // settle onto the slope
  ASSERT_GT(math::Dot(car->transform().up(), normal), 0.99999f);

  Drag({1, 0, 0}, 0);  // full steering to the right, no throttle: 40 degrees a step
  for (int i = 0; i < 2; ++i) {
    Step(kStep);
    EXPECT_GT(math::Dot(car->transform().up(), normal), 0.99999f)
        << "step " << i << ": up " << math::ToString(car->transform().up());
  }
  const Vector3 heading = math::Normalize(math::ProjectOnPlane(car->transform().forward(), normal));
  EXPECT_GT(heading.x, 0.98f) << "turned 80 degrees to the right along the slope";
}

TEST_F(SimpleCarTest, WithoutGroundItSinksAtGravitySpeed) {
  car = MakeCar();
  Drag({0, 0, 1}, 1);
  float previousY = Position().y;
  for (int i = 0; i < 50; ++i) {
    Step(kStep);
    ASSERT_NEAR(previousY - Position().y, 9.8f * kStep, 1e-4f) << "frame " << i;
    previousY = Position().y;
  }
  EXPECT_NEAR(Position().y, 1 - 9.8f, 1e-3f);
  EXPECT_NEAR(Position().z, 0, 1e-5f) << "no throttle without rear ground";
  EXPECT_NEAR(car->transform().forward().y, 0, 1e-5f);
}

TEST_F(SimpleCarTest, ChangeForwardSpeedActsNextStepAndTiltsTheNose) {
  struct Case {
    float newSpeed;
    float pitchSign;  // +1 nose up, -1 nose down
  };
  for (const Case c : {Case{20, 1}, Case{5, -1}}) {
    FreshWorld();
    FlatGround();
    car = MakeCar();
    Drag({0, 0, 1}, 1);
    Steps(300, kStep);
    ASSERT_NEAR(car->transform().forward().y, 0, 1e-4f) << "level at steady speed";
    const float before = car->CurrentSpeed();
    EXPECT_NEAR(before, 10 * kStep, 1e-5f);

    car->ChangeForwardSpeed(c.newSpeed);
    EXPECT_EQ(car->MaxForwardSpeed(), c.newSpeed);
    EXPECT_EQ(car->CurrentSpeed(), before) << "nothing changes before the next step";
    Step(kStep);
    EXPECT_NEAR(car->CurrentSpeed(), c.newSpeed * kStep, 1e-5f);
    EXPECT_GT(c.pitchSign * car->transform().forward().y, 0.05f) << c.newSpeed;
    Steps(150, kStep);
    EXPECT_NEAR(car->transform().forward().y, 0, 1e-3f) << "the spring settles";
  }
}

TEST_F(SimpleCarTest, ZeroTopSpeedAtRestStaysFinite) {
  FlatGround();
  car = MakeCar();
  car->ChangeForwardSpeed(0);
  Drag({1, 0, 0}, 1);
  Steps(3, kStep);
  EXPECT_TRUE(Finite(Position()));
  EXPECT_TRUE(Finite(car->transform().forward()));
  EXPECT_NEAR(Position().y, 1, 1e-4f);
  EXPECT_EQ(car->CurrentSpeed(), 0);
}

TEST_F(SimpleCarTest, DriveModeFollowsTheRigidbody) {
  struct Case {
    const char* name;
    bool rigidbody, assignBody;
    float frame;
    float yaw;  // full steering: 2000 degrees per second of movement time
  };
  const Case cases[] = {
      {"frame time without a body", false, false, 0.05f, 100},
      {"two fixed steps with a body", true, true, 0.05f, 80},
      {"no fixed step, no movement", true, true, 0.01f, 0},
      {"a body left unassigned is not adopted", true, false, 0.05f, 100},
  };
  for (const Case& c : cases) {
    FreshWorld();
    FlatGround();
    CarOptions o;
    o.rigidbody = c.rigidbody;
    o.assignBody = c.assignBody;
    car = MakeCar(o);
    Drag({1, 0, 0}, 0);
    Step(c.frame);
    EXPECT_NEAR(Yaw(), c.yaw, 1e-3f) << c.name;
    EXPECT_EQ(car->m_rigidbody.Get() != nullptr, c.assignBody) << c.name;
  }
}

TEST_F(SimpleCarTest, RigidbodyModeMovesByVelocityInTheFixedStep) {
  FlatGround();
  CarOptions o;
  o.rigidbody = true;
  car = MakeCar(o);
  engine::Rigidbody* body = car->GetComponent<engine::Rigidbody>();

  Drag({0, 0, 1}, 1);
  Step(kStep);
  EXPECT_TRUE(body->freezeRotationX() && body->freezeRotationY() && body->freezeRotationZ());
  EXPECT_EQ(body->maxDepenetrationVelocity(), 100);
  const float speed = 0.3f * 10;  // throttle after one step × top speed
  EXPECT_NEAR(car->CurrentSpeed(), speed * kStep, 1e-6f);
  EXPECT_LT(math::Distance(body->velocity(), Vector3{0, 0, speed}), 1e-3f)
      << math::ToString(body->velocity());
  EXPECT_NEAR(Position().z, speed * kStep, 1e-3f) << "physics moved it during the step";
}

TEST_F(SimpleCarTest, MissingWheelKeepsTheVehiclePut) {
  FlatGround();
  CarOptions o;
  o.allWheels = false;
  car = MakeCar(o);
  Drag({1, 0, 0}, 1);
  Steps(5, kStep);
  EXPECT_TRUE(math::Equal(Position(), {0, 1, 0}));
}

TEST_F(SimpleCarTest, MissingProviderLeavesTheCarWithoutInput) {
  FlatGround();
  engine::GameObject* root = MakeInactive("Vehicle");
  auto* bare = root->AddComponent<SimpleCar>();
  root->SetActive(true);
  Steps(3, kStep);
  EXPECT_EQ(bare->input_MoveAmount, 0);
  EXPECT_TRUE(log().Lines().empty());
}

// A wall across the road at z 12 (its face at z 11.5). The vehicle's front bumper is 1.6 ahead
// of its centre, so a vehicle stopped by it rests with its centre at 9.9.
TEST_F(SimpleCarTest, ObstaclesStopTheVehicleOnlyOnTheProbedLayers) {
  struct Case {
    const char* name;
    bool rigidbody;
    int wallLayer;
    uint32_t mask;
    bool stops;
  };
  const Case cases[] = {
      {"transform drive, wall probed", false, 16, 1u << 16, true},
      {"body drive, wall probed", true, 16, 1u << 16, true},
      {"wall on another layer", false, 3, 1u << 16, false},
      {"no probe", false, 16, 0, false},
  };
  for (const Case& c : cases) {
    FreshWorld();
    FlatGround();
    Ground({0, 1, 12}, {20, 3, 1}, c.wallLayer);
    car = MakeCar({.rigidbody = c.rigidbody});
    car->obstacleLayer = engine::LayerMask(c.mask);
    Drag({0, 0, 1}, 1);
    Steps(200, kStep);  // 4 s at up to 10 m/s: far past the wall when nothing stops it
    if (c.stops) {
      EXPECT_NEAR(Position().z, 11.5f - 1.6f, 0.05f) << c.name;
      EXPECT_LT(car->CurrentSpeed(), 1e-3f) << c.name << ": pressing against the wall";
      car->transform().SetEulerAngles({0, 90, 0});  // turned away: the way east is free
      Drag({1, 0, 0}, 1);
      Steps(100, kStep);
      EXPECT_GT(Position().x, 5) << c.name << ": drove off along the wall";
      EXPECT_LT(Position().z, 11.5f) << c.name;
    } else {
      EXPECT_GT(Position().z, 20) << c.name;
    }
  }
}

TEST_F(SimpleCarTest, AtAGlanceTheVehicleSlidesAlongAWall) {
  for (float z : {-10.0f, 10.0f})
    Ground({10, -0.5f, z}, {40, 1, 20});
  Ground({0, 1, 12}, {40, 3, 1}, 16);
  car = MakeCar();
  car->obstacleLayer = engine::LayerMask(1u << 16);
  car->transform().SetEulerAngles({0, 30, 0});  // 30 degrees east of the wall's normal
  car->maxRotationSpeed = 0;                    // hold the heading
  Drag({0.5f, 0, 0.866f}, 1);
  Steps(150, kStep);
  EXPECT_LT(Position().z, 11.5f) << "never through the face";
  EXPECT_GT(Position().z, 11.5f - 1.6f - 0.5f) << "up against it, give or take a corner";
  EXPECT_GT(Position().x, 12) << "the part along the face is kept";
}

}  // namespace
