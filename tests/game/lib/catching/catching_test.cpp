/*
 * These tests drive a catcher and a catchable through a simulated world, one fixed 0.1 s step at a
 * time. A test puts a catchable in the catcher's range with Enter; the catcher's loop then offers
 * to catch it, a timer lowers the progress, and completion or Exit clears both sides' lists.
 * Events from the catchables land in the fixture's journal and those from a catcher in its own, so
 * each side's order is checked separately. A Step comes before Enter wherever progress is
 * measured.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "game/lib/catching/catchable.h"
#include "game/lib/catching/catcher.h"
#include "tests/support/world_fixture.h"

namespace {

using Korvale::Catching::Catchable;
using Korvale::Catching::Catcher;
using Korvale::Catching::ICatchable;

// Makes the catchable's own consent a plain switch, so a test can refuse a catch and later allow
// it while the object stays in range.
class TestCatchable : public Catchable {
  BH_OBJECT(TestCatchable, Catchable)
  bool canCatched = true;
  bool CanCatched() const override { return canCatched; }
};

// Exposes power and consent as fields and stands in for range detection: Enter and Exit pass
// straight on to the base, so no collider is needed. The journal listeners are added in Awake
// because Enter can raise the start event before it returns.
class TestCatcher : public Catcher {
  BH_OBJECT(TestCatcher, Catcher)
  float power = 1;
  bool canCatch = true;
  std::vector<std::string> events;

  engine::Transform& Transform() override { return transform(); }
  float CatchingPowerCoef() const override { return power; }
  bool CanCatch() const override { return canCatch; }
  void Enter(ICatchable& c) { CatchableEnter(c); }
  void Exit(ICatchable& c) { CatchableExit(c); }
  void Awake() override {
    ChasingStartedEvent.Add(engine::Delegate<>::Owned(this, [this] { events.push_back("start"); }));
    ChasingEndEvent.Add(engine::Delegate<>::Owned(this, [this] { events.push_back("end"); }));
    CatchingCompletedEvent.Add(engine::Delegate<ICatchable*>::Owned(
        this, [this](ICatchable*) { events.push_back("completed"); }));
  }
};

}  // namespace

BH_REFLECT(TestCatchable) {
  return engine::TypeBuilder<TestCatchable>("TestCatchable").Build();
}
BH_REFLECT(TestCatcher) {
  return engine::TypeBuilder<TestCatcher>("TestCatcher").Build();
}

namespace {

class CatchingTest : public testkit::WorldTest {
 protected:
  // All catchables of a test write into the one fixture journal, which records order but not who
  // raised an event. The duration must be set before Enter, which may run the first timer step
  // immediately.
  TestCatchable* MakeCatchable(const std::string& name, float duration) {
    auto* c = Make(name)->AddComponent<TestCatchable>();
    c->catchDuration = duration;
    c->CatchingStartedEvent.Add([this](Catchable*) { events.push_back("started"); });
    c->CatchingCanceledEvent.Add([this](Catchable*) { events.push_back("canceled"); });
    c->CatchingCompletedEvent.Add([this](Catchable*) { events.push_back("caught"); });
    return c;
  }
  TestCatcher* MakeCatcher(const std::string& name, float power) {
    auto* c = Make(name)->AddComponent<TestCatcher>();
    c->power = power;
    return c;
  }
  std::vector<std::string> events;
};

TEST_F(CatchingTest,
       DurationTwoAtPowerTwoIsThreeQuartersLeftAtHalfASecondAndDoneAfterOneSecondPlusAFrame) {
  TestCatchable* fish = MakeCatchable("Fish", 2);
  TestCatcher* net = MakeCatcher("Net", 2);
  // Supplies the 0.1 s that the immediate timer step inside Enter counts; no further step lies
  // between Enter and the first progress check.
  Step(0.1f);
  net->Enter(*fish);  // the first loop step starts the catch and its first timer step at once
  EXPECT_EQ(fish->MainCatcher(), net);
  // Progress falls with the square of the elapsed share: 0.1 s × power 2 / duration 2 = 0.1, so 1
  // - 0.1 × 0.1 = 0.99 is left.
  EXPECT_FLOAT_EQ(fish->CatchProgress(), 1 - 0.1f * 0.1f);
  Steps(4, 0.1f);  // five timer steps of 0.1 s × 2: half of the duration
  // Half of the duration has passed, so 1 - 0.5 × 0.5 = 0.75 remains, not 0.5.
  EXPECT_NEAR(fish->CatchProgress(), 0.75f, 1e-5f);
  // Ten timer steps in all, the one inside Enter included: the share reaches 1 and the progress 0.
  Steps(5, 0.1f);
  EXPECT_FLOAT_EQ(fish->CatchProgress(), 0);
  EXPECT_FALSE(fish->IsCatched()) << "completion comes one frame after the progress reaches 0";
  Step(0.1f);
  EXPECT_TRUE(fish->IsCatched());
  EXPECT_EQ(fish->MainCatcher(), nullptr);
  EXPECT_TRUE(fish->AllChasers().empty());
  EXPECT_TRUE(net->InRangeCatchables().empty());
  EXPECT_TRUE(net->CatchingCatchables().empty());
  EXPECT_EQ(events, (std::vector<std::string>{"started", "caught"}));
  // The catcher hears of the completion before its chase ends, so a listener to the end event can
  // rely on the catch having been reported already.
  EXPECT_EQ(net->events, (std::vector<std::string>{"start", "completed", "end"}));
  Steps(3, 0.1f);
  EXPECT_FALSE(net->catchingTask) << "the loop ends once its list is empty";
}

// Being a chaser and being the main catcher are separate: both catchers are listed as chasers, but
// only the first holds the catch. The refused one raises none of its own events, not even a start.
TEST_F(CatchingTest, ASecondCatcherIsRefusedAndStaysAChaserUntilTheCatchEnds) {
  TestCatchable* fish = MakeCatchable("Fish", 1);
  TestCatcher* first = MakeCatcher("First", 1);
  TestCatcher* second = MakeCatcher("Second", 1);
  Step(0.1f);
  first->Enter(*fish);
  second->Enter(*fish);
  Steps(3, 0.1f);
  EXPECT_EQ(fish->MainCatcher(), first);
  ASSERT_EQ(fish->AllChasers().size(), 2u);
  EXPECT_EQ(fish->MainChaser(), first);
  EXPECT_TRUE(second->CatchingCatchables().empty());
  EXPECT_FALSE(fish->StartCatching(*second));
  // With the step inside Enter and the three above, this makes fourteen, past the ten timer steps
  // and one frame that duration 1 at power 1 needs.
  Steps(10, 0.1f);
  EXPECT_TRUE(fish->IsCatched());
  EXPECT_EQ(events, (std::vector<std::string>{"started", "caught"})) << "caught once";
  EXPECT_TRUE(second->events.empty());
}

TEST_F(CatchingTest, TheMainCatcherLeavingCancelsAndTheNextInRangeTakesOver) {
  TestCatchable* fish = MakeCatchable("Fish", 1);
  TestCatcher* first = MakeCatcher("First", 1);
  TestCatcher* second = MakeCatcher("Second", 1);
  Step(0.1f);
  first->Enter(*fish);
  second->Enter(*fish);
  Steps(4, 0.1f);
  const float progress = fish->CatchProgress();
  // Cancelling happens inside Exit, so the checks below need no step in between.
  first->Exit(*fish);
  EXPECT_EQ(fish->MainCatcher(), nullptr);
  EXPECT_FLOAT_EQ(fish->CatchProgress(), progress) << "the progress keeps its last value";
  EXPECT_EQ(events, (std::vector<std::string>{"started", "canceled"}));
  EXPECT_EQ(first->events, (std::vector<std::string>{"start", "end"}));
  EXPECT_TRUE(first->CatchingCatchables().empty());
  EXPECT_FALSE(first->catchingTask);
  Step(0.1f);  // the second catcher's loop picks it up at the end of the frame
  EXPECT_EQ(fish->MainCatcher(), second);
  // Only the second catcher is left, since leaving range also removed the first from the chasers.
  EXPECT_EQ(fish->AllChasers().size(), 1u);
}

// The catchable stays in range throughout, and no second Enter is made: the loop keeps offering,
// so the catch begins once both sides agree.
TEST_F(CatchingTest, RefusalsAndAFinishedCatchable) {
  TestCatchable* fish = MakeCatchable("Fish", 0.2f);
  TestCatcher* net = MakeCatcher("Net", 1);
  fish->canCatched = false;
  Step(0.1f);
  net->Enter(*fish);
  Steps(3, 0.1f);
  EXPECT_FALSE(fish->HasCatcher()) << "CanCatched false refuses";
  EXPECT_FALSE(fish->IsReadyToCatch());
  fish->canCatched = true;
  net->canCatch = false;
  Steps(3, 0.1f);
  EXPECT_FALSE(fish->HasCatcher()) << "a catcher that cannot catch offers nothing";
  net->canCatch = true;
  // Duration 0.2 at power 1 takes two timer steps and one frame for completion, which five steps
  // cover.
  Steps(5, 0.1f);
  ASSERT_TRUE(fish->IsCatched());
  TestCatcher* late = MakeCatcher("Late", 1);
  fish->StartChasing(*late);
  EXPECT_TRUE(fish->AllChasers().empty()) << "a caught catchable ignores chasing";
  EXPECT_FALSE(fish->StartCatching(*late));
  EXPECT_FALSE(fish->StopCatching(*late)) << "only the main catcher stops a catch";
}

// The catchable's chasing events follow the list going from empty to occupied and back, not each
// chaser. Refusing the catch keeps completion from emptying the list.
TEST_F(CatchingTest, ChasingStartAndEndFollowTheFirstAndLastChaser) {
  TestCatchable* fish = MakeCatchable("Fish", 5);
  fish->canCatched = false;
  int starts = 0, ends = 0;
  fish->ChasingStartEvent.Add([&] { ++starts; });
  fish->ChasingEndEvent.Add([&] { ++ends; });
  TestCatcher* a = MakeCatcher("A", 1);
  TestCatcher* b = MakeCatcher("B", 1);
  a->Enter(*fish);
  b->Enter(*fish);
  // One chaser remains, so the end event must not be raised yet.
  a->Exit(*fish);
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(ends, 0);
  b->Exit(*fish);
  EXPECT_EQ(ends, 1);
}

TEST_F(CatchingTest, ADestroyedCatchableDropsOutOfTheLoop) {
  TestCatchable* fish = MakeCatchable("Fish", 1);
  TestCatchable* other = MakeCatchable("Other", 1);
  TestCatcher* net = MakeCatcher("Net", 1);
  net->power = 1;
  Step(0.1f);
  net->Enter(*fish);
  net->Enter(*other);
  Step(0.1f);
  // Destroyed while its catch is under way and without an Exit, so the catcher has to drop the
  // entry by itself.
  world().Destroy(&fish->gameObject());
  Steps(2, 0.1f);
  EXPECT_EQ(net->InRangeCatchables().size(), 1u);
  // Ten timer steps and one frame are eleven, so twelve are enough even if the other catch only
  // began here.
  Steps(12, 0.1f);
  EXPECT_TRUE(other->IsCatched());
}

// A duration of 0 leaves nothing to divide the elapsed time by, so progress is 0 at once. The
// catch still raises its start and takes the usual extra frame to complete.
TEST_F(CatchingTest, ANonPositiveDurationIsReportedAndCatchesOneFrameLater) {
  TestCatchable* fish = MakeCatchable("Fish", 0);
  TestCatcher* net = MakeCatcher("Net", 1);
  Step(0.1f);
  net->Enter(*fish);
  EXPECT_TRUE(log().Contains("catching: Catchable on 'Fish': catchDuration 0 is not positive"));
  EXPECT_FLOAT_EQ(fish->CatchProgress(), 0);
  Step(0.1f);
  EXPECT_TRUE(fish->IsCatched());
  EXPECT_EQ(events, (std::vector<std::string>{"started", "caught"}));
}

}  // namespace
