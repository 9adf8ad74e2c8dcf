// A moving kinematic body wakes the parked bodies it touches, in time for Bullet to push them as
// it pushes bodies asleep in a world of its own, and leaves the ones it only passes near parked.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "engine/physics/physics_state.h"
#include "tests/engine/physics/physics_fixture.h"

namespace physics_test {
namespace {

using engine::Quaternion;
using engine::Vector3;

constexpr float kDt = 0.02f;
constexpr int kRestSteps = 200;  // a crate dropped onto the ground falls asleep within this

/// Where the driven kinematic box is at step `i` (from 0), and its size.
struct Drive {
  const char* what;
  Vector3 size;
  std::function<Vector3(int)> position;
  std::function<float(int)> yawDegrees;
};

Quaternion Yaw(float degrees) {
  const float half = 0.5f * degrees * 3.14159265f / 180;
  return Quaternion(std::cos(half), 0, std::sin(half), 0);
}

class KinematicWakeTest : public PhysicsTest {
 protected:
  engine::Rigidbody* Crate(const std::string& name, const Vector3& at) { return BodyBox(name, at); }
  engine::GameObject* Driven(const Drive& d) {
    engine::GameObject* go = MakeInactive("driven");
    go->transform().SetPositionAndRotation(d.position(0), Yaw(d.yawDegrees(0)));
    go->AddComponent<engine::BoxCollider>()->SetSize(d.size);
    go->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
    go->SetActive(true);
    return go;
  }
  void ResetWorld() {
    world_.reset();
    world_ = std::make_unique<engine::World>();
  }
};

// Straight over the crates, turning over them and beside them: bounds overlap for many steps
// (parked bounds are held wide), the shapes never come within a step's travel.
TEST_F(KinematicWakeTest, PassingNearParkedBodiesLeavesThemParked) {
  auto straight = [](float y, float z, float speed) {
    return [=](int i) { return Vector3(-4 + speed * kDt * i, y, z); };
  };
  auto still = [](int) { return 0.0f; };
  const Drive drives[] = {
      // Underside 0.75 above the crates' tops.
      {"high over", {2, 0.5f, 2}, straight(1.25f + 0.75f, 0, 4), still},
      // 0.15 above, covering 0.08 a step.
      {"low over", {2, 0.5f, 2}, straight(1.25f + 0.15f, 0, 3), still},
      // Turning 3 rad/s while crossing, 0.3 above: its corners sweep faster than its middle.
      {"turning over",
       {2, 0.5f, 2},
       straight(1.25f + 0.3f, 0, 3),
       [](int i) { return 172 * kDt * i; }},
      // At the crates' height, its side 0.25 from theirs.
      {"beside", {2, 1, 1}, straight(0.5f, 1.25f, 4), still},
  };
  for (const Drive& d : drives) {
    SCOPED_TRACE(d.what);
    ResetWorld();
    Ground();
    std::vector<engine::Rigidbody*> crates;
    for (int i = 0; i < 4; ++i)
      crates.push_back(Crate("crate", {1.5f * i - 2, 0.5f, 0}));
    engine::GameObject* driven = Driven(d);
    // The box stands within its wide broadphase bounds of the first crate: they sleep all the
    // same, as in Bullet.
    Steps(kRestSteps);
    std::vector<Vector3> rest;
    for (engine::Rigidbody* c : crates) {
      ASSERT_TRUE(c->state->parked());
      rest.push_back(c->transform().position());
    }
    int woken = 0;
    for (int i = 1; i <= 200; ++i) {
      driven->transform().SetPositionAndRotation(d.position(i), Yaw(d.yawDegrees(i)));
      Step();
      for (engine::Rigidbody* c : crates)
        woken += !c->state->parked();
    }
    EXPECT_GT(driven->transform().position().x, 6);  // it went all the way across
    EXPECT_EQ(woken, 0);
    for (size_t i = 0; i < crates.size(); ++i)
      EXPECT_EQ(crates[i]->transform().position(), rest[i]) << i;
  }
}

/// The same crate and drive in a Bullet world of its own, set up as our bodies are: the crate
/// rests until Bullet puts it to sleep, then the kinematic box is driven; returns where the
/// crate ends up.
class RawPush {
 public:
  RawPush(const Drive& d, const Vector3& crateAt)
      : dispatcher_(&config_),
        world_(&dispatcher_, &broadphase_, &solver_, &config_),
        groundShape_(btVector3(20, 0.5f, 20)),
        crateShape_(btVector3(0.5f, 0.5f, 0.5f)),
        drivenShape_(engine::ToBt(0.5f * d.size)),
        drive_(d) {
    world_.setGravity(btVector3(0, -9.81f, 0));
    ground_.setCollisionShape(&groundShape_);
    ground_.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
    world_.addCollisionObject(&ground_);
    btVector3 inertia;
    crateShape_.calculateLocalInertia(1, inertia);
    btRigidBody::btRigidBodyConstructionInfo ci(1, nullptr, &crateShape_, inertia);
    ci.m_startWorldTransform.setOrigin(engine::ToBt(crateAt));
    ci.m_angularDamping = 1 - std::exp(-0.05f);
    crate_ = std::make_unique<btRigidBody>(ci);
    crate_->setFlags(crate_->getFlags() | BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
    world_.addRigidBody(crate_.get());
    btRigidBody::btRigidBodyConstructionInfo di(0, nullptr, &drivenShape_);
    di.m_startWorldTransform = At(0);
    driven_ = std::make_unique<btRigidBody>(di);
    driven_->setCollisionFlags(driven_->getCollisionFlags() |
                               btCollisionObject::CF_KINEMATIC_OBJECT);
    world_.addRigidBody(driven_.get());
    driven_->setActivationState(DISABLE_DEACTIVATION);
  }
  ~RawPush() {
    world_.removeRigidBody(driven_.get());
    world_.removeRigidBody(crate_.get());
    world_.removeCollisionObject(&ground_);
  }
  btTransform At(int i) const {
    return engine::MakeTransform(drive_.position(i), Yaw(drive_.yawDegrees(i)));
  }
  void Step() { world_.stepSimulation(kDt, 0, kDt); }
  btRigidBody& crate() { return *crate_; }
  btRigidBody& driven() { return *driven_; }

 private:
  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_;
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  btDiscreteDynamicsWorld world_;
  btBoxShape groundShape_, crateShape_, drivenShape_;
  btCollisionObject ground_;
  std::unique_ptr<btRigidBody> crate_, driven_;
  const Drive& drive_;
};

// Driven into a parked crate, straight and fast or swinging round, the kinematic box shoves it
// as it shoves a crate asleep in Bullet: the crate is a body again when the box reaches it.
TEST_F(KinematicWakeTest, DrivenIntoAParkedBodyItPushesItAsBulletDoes) {
  const Drive drives[] = {
      // 3 and 6 units a second (6 and 12 cm a step), from 1.45 away.
      {"shove",
       {0.5f, 1, 2},
       [](int i) { return Vector3(-1 + 3 * kDt * std::max(i, 0), 0.5f, 0); },
       [](int) { return 0.0f; }},
      {"fast shove",
       {0.5f, 1, 2},
       [](int i) { return Vector3(-1 + 6 * kDt * std::max(i, 0), 0.5f, 0); },
       [](int) { return 0.0f; }},
      // A paddle 3 long turning 2 rad/s about its middle, its tip 0.55 from the crate's side.
      {"swing",
       {0.3f, 0.4f, 3},
       [](int) { return Vector3(0, 0.3f, 0); },
       [](int i) { return 115 * kDt * std::max(i, 0); }},
  };
  const Vector3 crateAt(1.2f, 0.5f, 0);
  constexpr int kDriveSteps = 40, kAfterSteps = 40;
  for (const Drive& d : drives) {
    SCOPED_TRACE(d.what);
    ResetWorld();
    Ground();
    engine::Rigidbody* crate = Crate("crate", crateAt);
    engine::GameObject* driven = Driven(d);
    RawPush raw(d, crateAt);
    for (int i = 0; i < kRestSteps; ++i) {
      Step();
      raw.Step();
    }
    ASSERT_TRUE(crate->state->parked());
    ASSERT_FALSE(raw.crate().isActive());
    for (int i = 1; i <= kDriveSteps + kAfterSteps; ++i) {
      const int at = std::min(i, kDriveSteps);
      driven->transform().SetPositionAndRotation(d.position(at), Yaw(d.yawDegrees(at)));
      raw.driven().setWorldTransform(raw.At(at));
      Step();
      raw.Step();
    }
    const Vector3 ours = crate->transform().position();
    const Vector3 bullets = engine::FromBt(raw.crate().getWorldTransform().getOrigin());
    EXPECT_GT(engine::math::Distance(bullets, crateAt), 0.5f);  // it was pushed well away
    EXPECT_LT(engine::math::Distance(ours, bullets), 0.03f)
        << "ours " << engine::math::ToString(ours) << ", Bullet's "
        << engine::math::ToString(bullets);
  }
}

}  // namespace
}  // namespace physics_test
