/*
 * Plays splashes, timed interpolations between two values, through a Splasher with fixed frame
 * lengths. StartSplash takes a lerper and a splash object, runs the first step at once and returns
 * an index that the splasher's pool and the object's list both hold. Later frames advance the
 * lerper, which writes to its target if it has one. A splash that runs out raises the lerper's end
 * event and the object's OnSplashEnds; one that is stopped, directly or by disabling its object,
 * leaves both lists without raising either.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "game/lib/splash/splash_lerper.h"
#include "game/lib/splash/splash_object.h"
#include "game/lib/splash/splasher.h"
#include "tests/support/vector_expect.h"
#include "tests/support/world_fixture.h"

// A macro rather than a function, so a failure is reported at the line of the test that used it.
#define EXPECT_NEAR3(a, b, tol) EXPECT_TRUE(testkit::Near((a), (b), (tol)))

namespace {

using namespace Korvale::Splash;

class CountingSplashObject : public SplashObject {
  BH_OBJECT(CountingSplashObject, SplashObject)
  int ends = 0;
  void OnSplashEnds() override { ++ends; }
};

}  // namespace

BH_REFLECT(CountingSplashObject) {
  return engine::TypeBuilder<CountingSplashObject>("CountingSplashObject").Build();
}

namespace {

class SplashTest : public testkit::WorldTest {
 protected:
  SplashTest() {
    splasher = Make("Splasher")->AddComponent<Splasher>();
    box = Make("Box")->AddComponent<CountingSplashObject>();
    other = Make("Other")->AddComponent<CountingSplashObject>();
    Step(0.1f);
  }
  // Runs x from 0 to 10, so the expected x is ten times the elapsed fraction: 0.3 s of a 1 s move
  // gives 3. With a null target only the lerper's own current value changes.
  std::shared_ptr<SplashPositionLerper_Vector3> Move(float duration, engine::Transform* target) {
    return std::make_shared<SplashPositionLerper_Vector3>(
        engine::Vector3{0, 0, 0}, engine::Vector3{10, 0, 0}, duration, target);
  }
  Splasher* splasher = nullptr;
  CountingSplashObject* box = nullptr;
  CountingSplashObject* other = nullptr;
};

TEST_F(SplashTest, HalfASecondAtATenthPerFrameStepsInFifthsAndEndsAFrameAfterOne) {
  auto move = Move(0.5f, &box->transform());
  std::vector<float> ts;
  int ends = 0;
  // Handlers are added before StartSplash, since the step at 0 happens inside that call and would
  // otherwise be missed.
  move->SplashLoopEvent().Add([&](float t) { ts.push_back(t); });
  move->SplashEndEvent().Add([&](ISplashLerper*, ISplashObject* o) {
    EXPECT_EQ(o, box);
    ++ends;
  });
  const int32_t index = splasher->StartSplash(move, *box);
  ASSERT_EQ(ts.size(), 1u) << "the first step runs inside StartSplash";
  EXPECT_EQ(box->splsahIndexes, std::vector<int32_t>{index});
  EXPECT_EQ(box->GetSplasher(), splasher);
  Steps(5, 0.1f);
  // Each 0.1 s frame is a fifth of the 0.5 s duration: one step at 0 from StartSplash, then five
  // from the frames.
  const std::vector<float> expected{0, 0.2f, 0.4f, 0.6f, 0.8f, 1};
  ASSERT_EQ(ts.size(), expected.size());
  for (size_t i = 0; i < ts.size(); ++i)
    EXPECT_NEAR(ts[i], expected[i], 1e-5f) << i;
  EXPECT_EQ(ts.back(), 1.0f) << "the last step is at exactly 1";
  // Reaching 1 is not yet the end: the last value stays for a frame, and the end events and the
  // removal follow in the next one.
  EXPECT_EQ(ends, 0);
  EXPECT_NEAR3(box->transform().position(), engine::Vector3(10, 0, 0), 1e-5f);
  Step(0.1f);
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(box->ends, 1);
  EXPECT_TRUE(box->splsahIndexes.empty());
  EXPECT_TRUE(splasher->splashPool.empty());
}

TEST_F(SplashTest, IndicesAreReusedOldestFirstBeforeFreshOnes) {
  // At 0.1 s per frame this steps at 0, 0.5 and 1 and ends in the third frame, which is why three
  // Steps free its index.
  const int32_t a = splasher->StartSplash(Move(0.2f, nullptr), *box);
  const int32_t b = splasher->StartSplash(Move(1.0f, nullptr), *box);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  Steps(3, 0.1f);  // the first has ended
  EXPECT_EQ(box->splsahIndexes, std::vector<int32_t>{1});
  EXPECT_EQ(splasher->StartSplash(Move(1.0f, nullptr), *box), 0);
  // Index 0 is taken again and 1 is still running, so nothing is free and the next fresh index is
  // 2.
  EXPECT_EQ(splasher->StartSplash(Move(1.0f, nullptr), *box), 2);
  const std::vector<int32_t> many = splasher->StartSplash(
      std::vector<std::shared_ptr<ISplashLerper>>{Move(1, nullptr), Move(1, nullptr)}, *other);
  // Indices are numbered per splasher, not per object: box holds 0 to 2, so the batch on other
  // gets 3 and 4, in the order of its lerpers.
  EXPECT_EQ(many, (std::vector<int32_t>{3, 4}));
}

TEST_F(SplashTest, StopsOnlyItsOwnRunningIndicesAndStaysSilent) {
  auto move = Move(1.0f, &box->transform());
  int ends = 0;
  move->SplashEndEvent().Add([&](ISplashLerper*, ISplashObject*) { ++ends; });
  const int32_t index = splasher->StartSplash(move, *box);
  Steps(3, 0.1f);
  // A stop needs both a running index and its owner. This call has the wrong object and the next
  // an index that was not handed out; neither may disturb the splash.
  splasher->StopSplash(index, *other);
  splasher->StopSplash(index + 7, *box);
  EXPECT_EQ(box->splsahIndexes, std::vector<int32_t>{index}) << "not other's, not running";
  box->StopSplash(index);
  EXPECT_TRUE(box->splsahIndexes.empty());
  const engine::Vector3 kept = box->transform().position();
  EXPECT_NEAR(kept.x, 3, 1e-4f);
  // Another 1.2 s goes past the 1 s duration, so a splash that was still alive would have moved
  // the box and raised its end by now.
  Steps(12, 0.1f);
  EXPECT_EQ(ends, 0);
  EXPECT_EQ(box->ends, 0);
  EXPECT_NEAR3(box->transform().position(), kept, 1e-6f);
  // A stopped index joins the list of freed ones just once, ready for reuse.
  EXPECT_EQ(splasher->removedSplashIndexes, std::vector<int32_t>{index});
}

TEST_F(SplashTest, DisablingASplashObjectStopsAllOfItsSplashesWithoutEnds) {
  int ends = 0;
  for (int i = 0; i < 3; ++i) {
    auto move = Move(0.5f, nullptr);
    move->SplashEndEvent().Add([&](ISplashLerper*, ISplashObject*) { ++ends; });
    splasher->StartSplash(move, *box);
  }
  // Shares the splasher but belongs to another object, so it must outlive the disabling of box and
  // still end normally.
  const int32_t kept = splasher->StartSplash(Move(0.5f, nullptr), *other);
  Step(0.1f);
  box->SetEnabled(false);
  EXPECT_TRUE(box->splsahIndexes.empty());
  EXPECT_EQ(splasher->splashPool.size(), 1u);
  EXPECT_EQ(splasher->splashPool.count(kept), 1u);
  Steps(10, 0.1f);
  EXPECT_EQ(ends, 0);
  EXPECT_EQ(other->ends, 1);
}

TEST_F(SplashTest, EveryLerperWritesItsValueAtHalfway) {
  engine::Transform& t = box->transform();
  engine::GameObject* from = Make("From");
  engine::GameObject* to = Make("To");
  from->transform().SetPosition({0, 0, 0});
  to->transform().SetPosition({4, 2, 0});
  from->transform().SetLocalScale({1, 1, 1});
  to->transform().SetLocalScale({3, 3, 3});
  to->transform().SetRotation(engine::math::Euler(0, 90, 0));
  // Rotations are compared by the absolute dot product with this one, because a quaternion and its
  // negative are the same rotation; a value near 1 means they match.
  const engine::Quaternion half = engine::math::Euler(0, 45, 0);
  struct Case {
    std::string name;
    std::shared_ptr<ISplashLerper> lerper;
    std::function<void()> check;
  };
  // The node cases read their ends from the two objects above: positions (0,0,0) and (4,2,0) meet
  // at (2,1,0), scales 1 and 3 at 2. The negated quaternion is still a 90 degree turn, but
  // blending toward it without correcting the sign would go the long way round and miss 45
  // degrees.
  const std::vector<Case> cases{
      {"position vector", Move(1, &t),
       [&] { EXPECT_NEAR3(t.position(), engine::Vector3(5, 0, 0), 1e-4f); }},
      {"position nodes",
       std::make_shared<SplashPositionLerper_Transform>(&from->transform(), &to->transform(), 1.0f,
                                                        &t),
       [&] { EXPECT_NEAR3(t.position(), engine::Vector3(2, 1, 0), 1e-4f); }},
      {"euler",
       std::make_shared<SplashRotationLerper_Vector3>(engine::Vector3{0, 0, 0},
                                                      engine::Vector3{0, 90, 0}, 1.0f, &t),
       [&] { EXPECT_NEAR(std::abs(glm::dot(t.rotation(), half)), 1, 1e-4f); }},
      {"quaternion the short way",
       std::make_shared<SplashRotationLerper_Quaternioin>(engine::math::kIdentity,
                                                          -engine::math::Euler(0, 90, 0), 1.0f, &t),
       [&] { EXPECT_NEAR(std::abs(glm::dot(t.rotation(), half)), 1, 1e-4f); }},
      {"rotation nodes",
       std::make_shared<SplashRotationLerper_Transform>(&from->transform(), &to->transform(), 1.0f,
                                                        &t),
       [&] { EXPECT_NEAR(std::abs(glm::dot(t.rotation(), half)), 1, 1e-4f); }},
      {"scale vector",
       std::make_shared<SplashScaleLerper_Vector3>(engine::Vector3{1, 1, 1},
                                                   engine::Vector3{3, 3, 3}, 1.0f, &t),
       [&] { EXPECT_NEAR3(t.localScale(), engine::Vector3(2, 2, 2), 1e-4f); }},
      {"scale nodes",
       std::make_shared<SplashScaleLerper_Transform>(&from->transform(), &to->transform(), 1.0f,
                                                     &t),
       [&] { EXPECT_NEAR3(t.localScale(), engine::Vector3(2, 2, 2), 1e-4f); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Reset before each case, because neighbouring cases expect the same result and a leftover
    // value could pass for a fresh one.
    t.SetPosition({0, 0, 0});
    t.SetRotation(engine::math::kIdentity);
    t.SetLocalScale({1, 1, 1});
    Step(0.125f);
    splasher->StartSplash(c.lerper, *box);
    // 0.125 is exact in binary, so four frames add up to exactly half of the 1 s duration.
    Steps(4, 0.125f);  // steps at 0, 0.125, ... 0.5
    c.check();
    // Stopped halfway, or it would go on writing to the same transform during the next case.
    box->StopAllSplashes();
  }
}

TEST_F(SplashTest, WithoutATargetOnlyTheCurrentValueMoves) {
  auto move = Move(0.5f, nullptr);
  splasher->StartSplash(move, *box);
  Steps(6, 0.1f);
  // The splash has ended and left the splasher by now; the test's own shared pointer lets the
  // final value still be read.
  EXPECT_NEAR3(move->CurrentValue(), engine::Vector3(10, 0, 0), 1e-5f);
  EXPECT_NEAR3(box->transform().position(), engine::Vector3(0, 0, 0), 1e-6f);
}

TEST_F(SplashTest, ANonPositiveDurationIsReportedAndJumpsToTheEnd) {
  for (float duration : {0.0f, -1.0f}) {
    auto move = Move(duration, &box->transform());
    box->transform().SetPosition({0, 0, 0});
    int ends = 0;
    move->SplashEndEvent().Add([&](ISplashLerper*, ISplashObject*) { ++ends; });
    splasher->StartSplash(move, *box);
    // The jump happens inside StartSplash, before any frame has passed, but the end event still
    // waits for the next Step.
    EXPECT_NEAR3(box->transform().position(), engine::Vector3(10, 0, 0), 1e-6f);
    Step(0.1f);
    EXPECT_EQ(ends, 1);
  }
  // Both messages say splash 0, because the first splash ended and gave back its index before the
  // second started.
  EXPECT_EQ(log().Count("splash: splash 0 on 'Box' has duration 0; it jumps to its end"), 1);
  EXPECT_EQ(log().Count("splash: splash 0 on 'Box' has duration -1; it jumps to its end"), 1);
}

}  // namespace
