/*
 * Checks how pools are built on demand from a template, hand out instances, take them back, grow
 * when empty and get cleaned up. Get and Play on a template reach its pool, and an instance goes
 * back by being switched off, by its return callback or, for particles, by finishing. ReadyCount
 * is the main measure: it changes at once on a return, while moving the instance under the pool's
 * object waits for the next frame. The lookup of pools is static, so the fixture resets it around
 * each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/particle_system.h"
#include "game/shell/particle_pool.h"
#include "game/shell/pool.h"
#include "tests/support/world_fixture.h"

namespace {

class PoolTest : public testkit::WorldTest {
 protected:
  PoolTest() { Pool::InitPool(); }
  // Pools are found through static calls, so without a reset here the next test could meet entries
  // left by a world that is gone.
  ~PoolTest() override { Pool::InitPool(); }

  // The template itself is never handed out. Its initialPoolSize is how many instances the pool
  // makes when it is built, and again when it runs dry.
  PooledComponent* MakeTemplate(const std::string& name, int size, bool oneTime = false) {
    engine::GameObject* go = world().CreateTemplate(name);
    auto* t = go->AddComponent<PooledComponent>();
    t->initialPoolSize = size;
    t->OneTimeUse = oneTime;
    return t;
  }
  std::vector<std::string> ChildNames(const Pool& pool) {
    std::vector<std::string> names;
    for (int i = 0; i < pool.transform().childCount(); ++i)
      names.push_back(pool.transform().GetChild(i)->gameObject().Name());
    return names;
  }
};

TEST_F(PoolTest, FirstGetMakesTheNamedPoolAndHandsOutTheFirstInstance) {
  PooledComponent* crate = MakeTemplate("Crate", 3);
  PooledComponent* got = crate->Get<PooledComponent>(true);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->gameObject().Name(), "Crate 0");
  EXPECT_TRUE(got->gameObject().activeSelf());
  engine::GameObject* holder = world().Find("Pool-Crate");
  ASSERT_NE(holder, nullptr);
  Pool* pool = holder->GetComponent<Pool>();
  // Three were made and "Crate 0" was handed out, which leaves two.
  EXPECT_EQ(pool->ReadyCount(), 2u);
  Step();  // the returned instances move under the pool
  EXPECT_EQ(ChildNames(*pool), (std::vector<std::string>{"Crate 1", "Crate 2"}));
  EXPECT_EQ(Pool::GetPool(crate), pool);
}

// The fourth request finds the pool empty and makes three more, numbered from 0 again, so one
// "Crate 0" is handed out beside another and two stay ready. Instance names are therefore not
// unique.
TEST_F(PoolTest, RunningDryGrowsAgainWithSuffixesFromZero) {
  PooledComponent* crate = MakeTemplate("Crate", 3);
  std::vector<std::string> names;
  for (int i = 0; i < 4; ++i)
    names.push_back(crate->Get<PooledComponent>(true)->gameObject().Name());
  EXPECT_EQ(names, (std::vector<std::string>{"Crate 0", "Crate 1", "Crate 2", "Crate 0"}));
  EXPECT_EQ(Pool::GetPool(crate)->ReadyCount(), 2u);
}

TEST_F(PoolTest, SwitchingAnInstanceOffReturnsItAndItMovesUnderThePoolNextFrame) {
  PooledComponent* crate = MakeTemplate("Crate", 1);
  engine::GameObject* holder = Make("holder");
  PooledComponent* got = crate->Get<PooledComponent>(&holder->transform(), true);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->transform().parent(), &holder->transform());
  Pool* pool = Pool::GetPool(crate);
  EXPECT_EQ(pool->ReadyCount(), 0u);
  // The return is counted at once, but the instance stays under its holder until the next step, so
  // anything that destroys the holder in the same frame still has a pooled object beneath it.
  got->gameObject().SetActive(false);
  EXPECT_EQ(pool->ReadyCount(), 1u);
  EXPECT_EQ(got->transform().parent(), &holder->transform());
  Step();
  EXPECT_EQ(got->transform().parent(), &pool->transform());
  // Passing false hands the instance out while leaving it switched off.
  EXPECT_EQ(crate->Get<PooledComponent>(false), got);  // reused, not made again
  EXPECT_FALSE(got->gameObject().activeSelf());
}

TEST_F(PoolTest, CleanPoolRemovesOnlyOneTimeUsePools) {
  PooledComponent* once = MakeTemplate("Burst", 2, true);
  PooledComponent* kept = MakeTemplate("Crate", 2);
  // Held as a Ref because the pool is about to be destroyed: it turns false then, where a raw
  // pointer would dangle.
  const engine::Ref<Pool> oncePool = Pool::GetPool(once);
  Pool* keptPool = Pool::GetPool(kept);
  Pool::CleanPool();
  Step();
  EXPECT_TRUE(log().Contains("Cleaning : Burst"));
  EXPECT_FALSE(oncePool);
  EXPECT_EQ(world().Find("Pool-Burst"), nullptr);
  // The instances go together with their pool.
  EXPECT_EQ(world().Find("Burst 0"), nullptr);
  EXPECT_NE(world().Find("Pool-Crate"), nullptr);
  EXPECT_EQ(Pool::GetPool(kept), keptPool);
  EXPECT_NE(Pool::GetPool(once), nullptr);  // a new request builds it again
}

TEST_F(PoolTest, APoolDestroyedWithItsSceneIsBuiltAgain) {
  PooledComponent* crate = MakeTemplate("Crate", 1);
  Pool* pool = Pool::GetPool(crate);
  world().DestroyImmediate(&pool->gameObject());
  // An entry whose pool was destroyed counts as absent. The new pool may land at the old address,
  // so the test looks the holder up by name instead of comparing pointers.
  Pool* again = Pool::GetPool(crate);
  ASSERT_NE(again, nullptr);
  EXPECT_NE(world().Find("Pool-Crate"), nullptr);
  EXPECT_NE(crate->Get<PooledComponent>(true), nullptr);
}

// A size of 0 would never yield an instance, so the pool grows by 1 and logs the template's name.
// A null template gives a null pool and a log line.
TEST_F(PoolTest, BadPoolSizesAndMissingTemplatesAreOneErrorLine) {
  PooledComponent* crate = MakeTemplate("Crate", 0);
  EXPECT_NE(crate->Get<PooledComponent>(true), nullptr);
  EXPECT_TRUE(
      log().Contains("pools: template 'Crate': pool size 0 is below 1; growing by 1 instead"));
  EXPECT_EQ(Pool::GetPool(nullptr), nullptr);
  EXPECT_TRUE(log().Contains("pools: a pool was asked for without a template"));
}

TEST_F(PoolTest, ParticlesReturnThemselvesAfterTheirDurationAndStayActive) {
  engine::GameObject* go = world().CreateTemplate("Puff");
  auto* puffTemplate = go->AddComponent<ParticlePool>();
  puffTemplate->Particle = go->AddComponent<engine::ParticleSystem>();
  puffTemplate->ParticleDuration = 0.5f;
  puffTemplate->initialPoolSize = 2;

  ParticlePool* puff = puffTemplate->Play({1, 2, 3}, 2.0f, true);
  ASSERT_NE(puff, nullptr);
  Pool* pool = Pool::GetPool(puffTemplate);
  EXPECT_EQ(pool->ReadyCount(), 1u);
  EXPECT_TRUE(puff->Particle->isPlaying());
  EXPECT_EQ(puff->transform().localPosition(), (engine::Vector3{1, 2, 3}));
  EXPECT_EQ(puff->transform().localScale(), (engine::Vector3{2, 2, 2}));
  // Twenty steps of 0.02 s come to 0.4 s, short of the 0.5 s duration; ten more reach 0.6 s, and
  // by then the instance has gone back.
  Steps(20, 0.02f);
  EXPECT_EQ(pool->ReadyCount(), 1u);
  Steps(10, 0.02f);
  EXPECT_EQ(pool->ReadyCount(), 2u);
  EXPECT_FALSE(puff->Particle->isEmitting());
  // Unlike an instance returned by switching it off, a finished particle waits in the pool active
  // and merely stops emitting.
  EXPECT_TRUE(puff->gameObject().activeSelf());
}

// However an instance is ended twice before it is handed out again, it is queued once: the next
// two requests get two different objects and the pool holds no extra entry.
TEST_F(PoolTest, AnInstanceEndedTwiceIsQueuedOnce) {
  struct Case {
    const char* name;
    // The lambdas below capture nothing, so they convert to plain function pointers.
    void (*endTwice)(PooledComponent&);
  };
  const Case cases[] = {
      {"the return callback twice",
       [](PooledComponent& c) {
         c.OnDestroyEvent.Invoke();
         c.OnDestroyEvent.Invoke();
       }},
      {"switched off, then its on-disable step by hand",
       [](PooledComponent& c) {
         // Switching the object off already runs the on-disable step, so the direct call after it
         // is the second ending.
         c.gameObject().SetActive(false);
         c.OnDisable();
       }},
      {"a particle finished twice",
       [](PooledComponent& c) {
         // A reference cast throws if the instance is not a ParticlePool, so this case depends on
         // the loop below building the matching template.
         auto& puff = dynamic_cast<ParticlePool&>(c);
         puff.Finish();
         puff.Finish();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the previous case's pools, so the counts below start afresh.
    Pool::InitPool();
    engine::GameObject* go = world().CreateTemplate(std::string("T-") + c.name);
    PooledComponent* poolTemplate = nullptr;
    // The case's name picks the template type: a new case that needs a ParticlePool must have
    // "particle" in its name.
    if (std::string(c.name).find("particle") != std::string::npos) {
      auto* puff = go->AddComponent<ParticlePool>();
      puff->Particle = go->AddComponent<engine::ParticleSystem>();
      poolTemplate = puff;
    } else {
      poolTemplate = go->AddComponent<PooledComponent>();
    }
    poolTemplate->initialPoolSize = 2;
    PooledComponent* first = poolTemplate->Get<PooledComponent>(true);
    ASSERT_NE(first, nullptr);
    Pool* pool = Pool::GetPool(poolTemplate);
    ASSERT_EQ(pool->ReadyCount(), 1u);
    // With a size of 2, one instance is out and one is ready. Ending the first twice must give 2
    // ready, not 3; a double entry could hand the same object to both requests that follow.
    c.endTwice(*first);
    EXPECT_EQ(pool->ReadyCount(), 2u);
    PooledComponent* a = poolTemplate->Get<PooledComponent>(true);
    PooledComponent* b = poolTemplate->Get<PooledComponent>(true);
    EXPECT_NE(a, b);
    // Shows that the ended instance really is used again, not merely counted.
    EXPECT_TRUE(a == first || b == first);
    EXPECT_EQ(pool->ReadyCount(), 0u);
    // Lets the moves that the returns left for the next frame run before the next case resets the
    // pools.
    Step();
  }
}

}  // namespace
