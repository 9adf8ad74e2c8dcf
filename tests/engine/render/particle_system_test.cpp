// ParticleSystem simulation, headless: emission over time, bursts, stopping, spaces.
#include <gtest/gtest.h>

#include "engine/core/transform.h"
#include "engine/math/random.h"
#include "engine/render/particle_system.h"
#include "tests/support/world_fixture.h"

namespace engine {
namespace {

class ParticleSystemTest : public testkit::WorldTest {
 protected:
  // An effect that lives long enough for counts to only grow, set before it plays.
  ParticleSystem* MakeEffect(float rate, int burst = 0) {
    GameObject* go = MakeInactive("Effect");
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->emissionRate = rate;
    ps->burstCount = burst;
    ps->startLifetime = 10;
    ps->duration = 5;
    ps->maxParticles = 1000;
    // Activation comes last because it starts play at once: the fields above must be in place, and
    // a burst is emitted at this point.
    go->SetActive(true);
    return ps;
  }
};

TEST_F(ParticleSystemTest, EmissionRateGivesParticlesPerSecond) {
  ParticleSystem* ps = MakeEffect(10);
  EXPECT_TRUE(ps->isPlaying()) << "playOnAwake";
  EXPECT_EQ(ps->particleCount(), 0);
  // Each 0.02 s step is worth 0.2 of a particle, so the fraction has to carry over between steps
  // to reach 10 in a second. At 30 per second, steps of 1/7 s are worth about 4.29 each and still
  // add up to 30.
  Steps(50, 0.02f);  // one second
  EXPECT_EQ(ps->particleCount(), 10);
  Steps(25, 0.02f);
  EXPECT_EQ(ps->particleCount(), 15);

  // Frame times that do not divide the period evenly give the same total.
  ParticleSystem* other = MakeEffect(30);
  Steps(7, 1.0f / 7.0f);
  EXPECT_EQ(other->particleCount(), 30);
}

TEST_F(ParticleSystemTest, EmissionRateSetWhilePlayingTakesEffect) {
  ParticleSystem* ps = MakeEffect(0);
  Steps(50, 0.02f);
  EXPECT_EQ(ps->particleCount(), 0);
  // The second spent at rate 0 leaves nothing owed: 0.5 s × 20 = 10.
  ps->emissionRate = 20;
  Steps(25, 0.02f);
  EXPECT_EQ(ps->particleCount(), 10);
}

TEST_F(ParticleSystemTest, StopEndsEmissionAndParticlesPlayOut) {
  ParticleSystem* ps = MakeEffect(10);
  ps->startLifetime = 1.0f;
  Steps(25, 0.02f);
  EXPECT_EQ(ps->particleCount(), 5);
  ps->Stop();
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_FALSE(ps->isEmitting());
  // The particles are at most 0.5 s old at Stop and 0.7 s after these steps, within the 1 s
  // lifetime; another second takes the youngest past it too.
  Steps(10, 0.02f);
  EXPECT_EQ(ps->particleCount(), 5) << "no new particles, none old enough to die";
  Steps(50, 0.02f);
  EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(ParticleSystemTest, BurstAtEveryCycleStart) {
  ParticleSystem* ps = MakeEffect(0, 7);
  ps->duration = 1.0f;
  ps->Play();  // restart with the one-second cycle
  EXPECT_EQ(ps->particleCount(), 7 + 7) << "the awake play's burst and this one";
  ps->Clear();
  ps->Play();
  EXPECT_EQ(ps->particleCount(), 7);
  // 49 steps reach 0.98 s, just short of the cycle; the fiftieth completes it and fires the next
  // seven while the first seven, with 10 s to live, remain.
  Steps(49, 0.02f);
  EXPECT_EQ(ps->particleCount(), 7);
  Steps(1, 0.02f);
  EXPECT_EQ(ps->particleCount(), 14);
}

TEST_F(ParticleSystemTest, NonLoopingStopsAfterOneCycle) {
  ParticleSystem* ps = MakeEffect(10);
  ps->looping = false;
  ps->duration = 1.0f;
  ps->startLifetime = 0.5f;
  ps->Clear();
  ps->Play();
  Steps(50, 0.02f);
  EXPECT_FALSE(ps->isEmitting());
  EXPECT_TRUE(ps->isPlaying()) << "particles still alive";
  // About half a second's worth survives, some 5 of the 10 emitted; the range leaves the exact
  // moment of death open. isPlaying outlasts the emission here, whereas Stop ends both at once.
  const int left = ps->particleCount();
  EXPECT_GT(left, 0);
  EXPECT_LT(left, 10);
  Steps(30, 0.02f);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->isPlaying());
}

TEST_F(ParticleSystemTest, EmitAndThePoolLimit) {
  ParticleSystem* ps = MakeEffect(0);
  ps->maxParticles = 20;
  ps->Emit(3);
  EXPECT_EQ(ps->particleCount(), 3);
  ps->Emit(30);
  EXPECT_EQ(ps->particleCount(), 20);
  // The pool is full by now, so its storage need not grow again; Clear must empty it without
  // giving it up.
  const auto* before = ps->particles().data();
  ps->Clear();
  ps->Emit(20);
  EXPECT_EQ(ps->particles().data(), before) << "the pool is reused";
}

TEST_F(ParticleSystemTest, OperationsByName) {
  ParticleSystem* ps = MakeEffect(10);
  const TypeInfo& type = ParticleSystem::StaticType();
  ASSERT_NE(type.FindOperation("Stop"), nullptr);
  type.FindOperation("Stop")->call(*ps, {});
  EXPECT_FALSE(ps->isPlaying());
  type.FindOperation("Play")->call(*ps, {});
  EXPECT_TRUE(ps->isPlaying());
  // No step runs in this test, so the rate adds nothing and the count is exactly the 4 asked for.
  type.FindOperation("Emit")->call(*ps, OpArg{4});
  EXPECT_EQ(ps->particleCount(), 4);
}

TEST_F(ParticleSystemTest, DisablingClearsAndEnablingPlaysAgain) {
  ParticleSystem* ps = MakeEffect(10);
  Steps(50, 0.02f);
  ps->gameObject().SetActive(false);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->isPlaying());
  ps->gameObject().SetActive(true);
  EXPECT_TRUE(ps->isPlaying());

  // playOnAwake is consulted at later enablings too, and switching the component alone is enough
  // to trigger that.
  ps->playOnAwake = false;
  ps->SetEnabled(false);
  ps->SetEnabled(true);
  EXPECT_FALSE(ps->isPlaying());
}

TEST_F(ParticleSystemTest, LocalParticlesMoveWithTheObjectWorldOnesStay) {
  ParticleSystem* local = MakeEffect(0);
  ParticleSystem* world = MakeEffect(0);
  world->simulationSpace = ParticleSystem::SimulationSpace::World;
  for (ParticleSystem* ps : {local, world}) {
    // With no speed and no step in between, only the object's move can separate the two: a local
    // particle is kept relative to it, a world one at the spot where it was emitted.
    ps->startSpeed = 0;
    ps->Emit(1);
    ps->transform().SetPosition({5, 0, 0});
  }
  EXPECT_NEAR(math::Distance(local->WorldPosition(local->particles()[0]), {5, 0, 0}), 0, 1e-5f);
  EXPECT_NEAR(math::Distance(world->WorldPosition(world->particles()[0]), {0, 0, 0}), 0, 1e-5f);
}

TEST_F(ParticleSystemTest, SpeedAlongUpAndGravity) {
  ParticleSystem* ps = MakeEffect(0);
  ps->simulationSpace = ParticleSystem::SimulationSpace::World;
  ps->spreadAngle = 0;
  ps->startSpeed = 3;
  ps->transform().SetRotation(math::Euler(90, 0, 0));  // up axis now points along +z
  ps->Emit(1);
  Steps(25, 0.02f);
  const Vector3 p = ps->particles()[0].position;
  EXPECT_NEAR(p.z, 1.5f, 1e-3f);
  EXPECT_NEAR(p.y, 0.0f, 1e-3f);

  ps->Clear();
  ps->startSpeed = 0;
  ps->gravityModifier = 1;
  ps->Emit(1);
  // With the speed updated before the position, 25 steps sum to 9.81 × 0.02² × 25 × 26 / 2 ≈
  // 1.275, inside the tolerance around 1.25.
  Steps(25, 0.02f);
  // Half a second of fall: about 9.81 × 0.5² / 2 = 1.23 m (stepwise integration adds a bit).
  EXPECT_NEAR(ps->particles()[0].position.y, -1.25f, 0.05f);
}

TEST_F(ParticleSystemTest, SameSeedSameParticlesAndTheSharedRandomIsUntouched) {
  Random::InitState(99);
  // A separate generator with the same seed foretells the next shared value; had the particles
  // drawn from the shared one, the final comparison would fail.
  const float expected = Rng(99).Value();
  ParticleSystem* a = MakeEffect(20);
  ParticleSystem* b = MakeEffect(20);
  for (ParticleSystem* ps : {a, b}) {
    ps->spreadAngle = 60;
    ps->shapeRadius = 0.5f;
  }
  a->Play();
  b->Play();
  Steps(10, 0.02f);
  ASSERT_EQ(a->particleCount(), 4);
  ASSERT_EQ(b->particleCount(), 4);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(a->particles()[i].position, b->particles()[i].position);
  // Guards against the equality above holding only because the particles all sit at one point.
  EXPECT_NE(a->particles()[0].position, a->particles()[1].position);
  EXPECT_EQ(Random::Value(), expected);
}

}  // namespace
}  // namespace engine
