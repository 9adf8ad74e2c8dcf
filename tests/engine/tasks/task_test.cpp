/*
 * Checks when coroutine tasks start, wait, resume and stop, and what their handles say afterwards.
 * A test component's coroutines append words to one shared list, and the tests step the world
 * frame by frame and compare the list with the expected order. LateUpdate adds a word too, which
 * gives a fixed point within a frame to order resumes against. The fixture runs one frame and
 * clears the list before a test body begins, so the words a test sees are its own.
 */
#include <gtest/gtest.h>
#include <sanitizer/asan_interface.h>

#include <functional>

#include "engine/core/type_info.h"
#include "tests/support/world_fixture.h"

using engine::NextFrame;
using engine::Task;
using engine::WaitForEndOfFrame;
using engine::WaitForSeconds;

namespace {

// Shared by the component and the tests. It is global, so the fixture has to clear it or words
// would carry over from one test to the next.
std::vector<std::string> marks;

// The coroutines under test. They do little but leave a word before and after a wait, so the order
// of words shows where each one was suspended and resumed.
class Runner : public engine::Component {
  BH_OBJECT(Runner, engine::Component)
  void LateUpdate() override { marks.push_back("late"); }

  Task Seconds(float s) {
    marks.push_back("begin");
    co_await WaitForSeconds(s);
    marks.push_back("after");
  }
  Task Frames() {
    marks.push_back("f0");
    co_await NextFrame();
    marks.push_back("f1");
    co_await NextFrame();
    marks.push_back("f2");
  }
  Task EndOfFrame() {
    co_await WaitForEndOfFrame();
    marks.push_back("eof");
  }
  Task Inner() {
    marks.push_back("inner-begin");
    co_await NextFrame();
    marks.push_back("inner-end");
  }
  Task Outer() {
    marks.push_back("outer-begin");
    co_await Inner();
    marks.push_back("outer-end");
  }
  // Marks once inside the start call and once per resumed frame, and never returns, so only a stop
  // can end it.
  Task Forever() {
    for (;;) {
      marks.push_back("tick");
      co_await NextFrame();
    }
  }
  // The co_return is what makes this a coroutine; without any co_ keyword the function would need
  // to return a Task object itself.
  Task Instant() {
    marks.push_back("instant");
    co_return;
  }
  Task OneFrame() { co_await NextFrame(); }
  // The tag is taken by value so that it lives in the coroutine's frame. A reference would dangle
  // after the first wait, since the argument is a temporary of the starting statement.
  Task Tagged(std::string tag) {
    for (;;) {
      marks.push_back(tag);
      co_await NextFrame();
    }
  }
  // Works only when started under the name "self". The stop does not cut the body short at the
  // call: it runs on to the next co_await and is not resumed from there.
  Task StopsItself() {
    marks.push_back("self");
    StopTasks("self");
    co_await NextFrame();
    marks.push_back("never");
  }
  // Counts instead of marking, so a million runs do not grow the list.
  Task Quick() {
    ++ended;
    co_return;
  }
  Task ManyQuick(int n) {
    for (int i = 0; i < n; ++i)
      co_await Quick();
    marks.push_back("many-done");
  }
  // Deep(n) makes n + 1 nested tasks, of which only the innermost waits for a frame. Deep(2)
  // awaits Deep(1), which awaits Deep(0), and ended rises by 3 as they finish from the inside out.
  Task Deep(int depth) {
    if (depth > 0)
      co_await Deep(depth - 1);
    else
      co_await NextFrame();
    ++ended;
  }
  // Stops by the name its outer task was started under, so the nested task brings down the chain
  // it is part of.
  Task StopsFromInside() {
    marks.push_back("inner");
    StopTasks("inside");
    co_return;
  }
  Task AroundAStop() {
    co_await StopsFromInside();
    marks.push_back("outer-after");
  }
  int ended = 0;
};
BH_REFLECT(Runner) {
  return engine::TypeBuilder<Runner>("Runner").Build();
}

class TaskTest : public testkit::WorldTest {
 protected:
  TaskTest() {
    marks.clear();
    // 100 seconds is longer than the time any test here steps through, so the stepped time never
    // adds up to a fixed step.
    world().time().fixedDeltaTime = 100.0f;
    runner = Make("runner")->AddComponent<Runner>();
    // Gets the object's first frame out of the way; its "late" word is then dropped by the second
    // clear.
    Step(0.1f);
    marks.clear();
  }
  int Count(const std::string& m) {
    return static_cast<int>(std::count(marks.begin(), marks.end(), m));
  }
  Runner* runner;
};

// No frame is stepped, so "begin" can only have come from within StartTask.
TEST_F(TaskTest, StartRunsToFirstWaitInsideTheCall) {
  runner->StartTask(runner->Seconds(1.0f));
  EXPECT_EQ(marks, (std::vector<std::string>{"begin"}));
}

struct SecondsCase {
  float wait;
  float frame;
  int framesUntilResume;
};

class TaskSecondsTest : public TaskTest, public ::testing::WithParamInterface<SecondsCase> {};

TEST_P(TaskSecondsTest, ResumesOnceScaledTimeHasPassed) {
  const SecondsCase c = GetParam();
  runner->StartTask(runner->Seconds(c.wait));
  int frames = 0;
  // The limit of 100 frames turns a wait that never ends into a failed comparison instead of a
  // hang.
  while (Count("after") == 0 && frames < 100) {
    Step(c.frame);
    ++frames;
  }
  EXPECT_EQ(frames, c.framesUntilResume);
}

// The resume comes in the first frame whose summed time reaches the wait: for 0.6 with frames of
// 0.25 the sums are 0.25, 0.5 and 0.75, so the third. As a float 0.02 lies slightly below its
// decimal value, and rounding must not push the 25 frames to 26. Zero and negative waits still
// suspend once, so they take one frame and not none.
INSTANTIATE_TEST_SUITE_P(Waits, TaskSecondsTest,
                         ::testing::Values(SecondsCase{0.5f, 0.125f, 4},
                                           SecondsCase{0.5f, 0.02f, 25}, SecondsCase{0.0f, 0.1f, 1},
                                           SecondsCase{-1.0f, 0.1f, 1},
                                           SecondsCase{0.6f, 0.25f, 3}));

TEST_F(TaskTest, ScaledTimeSlowsSecondsWaits) {
  world().time().timeScale = 0.5f;
  runner->StartTask(runner->Seconds(0.5f));
  // At half speed a frame of 0.1 counts as 0.05, so nine frames give 0.45, short of the 0.5 wait,
  // and the tenth reaches it.
  Steps(9, 0.1f);
  EXPECT_EQ(Count("after"), 0);
  Step(0.1f);
  EXPECT_EQ(Count("after"), 1);
}

// "f0" comes from the start call. Each step then resumes the task once, ahead of that frame's
// "late".
TEST_F(TaskTest, FrameWaitsResumeAfterUpdateBeforeLateUpdate) {
  runner->StartTask(runner->Frames());
  Step(0.1f);
  Step(0.1f);
  EXPECT_EQ(marks, (std::vector<std::string>{"f0", "f1", "late", "f2", "late"}));
}

TEST_F(TaskTest, EndOfFrameWaitResumesAfterLateUpdateSameFrame) {
  runner->StartTask(runner->EndOfFrame());
  Step(0.1f);
  EXPECT_EQ(marks, (std::vector<std::string>{"late", "eof"}));
}

// The outer task goes on in the same frame in which the inner one ends; awaiting a nested task
// costs no extra frame.
TEST_F(TaskTest, NestedTaskRunsToItsEndBeforeTheOuterContinues) {
  runner->StartTask(runner->Outer());
  EXPECT_EQ(marks, (std::vector<std::string>{"outer-begin", "inner-begin"}));
  Step(0.1f);
  EXPECT_EQ(marks, (std::vector<std::string>{"outer-begin", "inner-begin", "inner-end", "outer-end",
                                             "late"}));
  EXPECT_EQ(world().tasks().Count(), 0u);
}

// Nested tasks start and end through the scheduler, not by calling one another: a long run of
// nested tasks that end at once and a chain nested deep would each overflow the stack if every
// task took a frame of it.
TEST_F(TaskTest, ManyNestedTasksEndingAtOnceRunInOneTurn) {
  // No frame is stepped: the million nested tasks all run inside StartTask, so the handle is
  // already empty when it returns.
  engine::TaskHandle h = runner->StartTask(runner->ManyQuick(1'000'000));
  EXPECT_EQ(runner->ended, 1'000'000);
  EXPECT_EQ(marks, (std::vector<std::string>{"many-done"}));
  EXPECT_FALSE(h);
}

TEST_F(TaskTest, DeeplyNestedTasksWaitInTheInnermostAndEndOutwards) {
  // The start call goes down the whole chain and ends none of it. One frame then resumes the
  // innermost task, and all 100'001 finish in that same frame.
  engine::TaskHandle h = runner->StartTask(runner->Deep(100'000));
  EXPECT_EQ(runner->ended, 0);
  EXPECT_TRUE(h);
  Step(0.1f);
  EXPECT_EQ(runner->ended, 100'001);
  EXPECT_FALSE(h);
  EXPECT_EQ(world().tasks().Count(), 0u);
}

// A stopped task runs on only until it next suspends; the end of a nested task is one.
TEST_F(TaskTest, StoppedFromInsideANestedTaskTheOuterDoesNotGoOn) {
  // The name "inside" is the one the nested task stops. All of this happens within the start call,
  // so the handle comes back empty, and the later frame shows that "outer-after" is not merely
  // delayed.
  engine::TaskHandle h = runner->StartTask(runner->AroundAStop(), "inside");
  EXPECT_FALSE(h);
  EXPECT_EQ(marks, (std::vector<std::string>{"inner"}));
  Step(0.1f);
  EXPECT_EQ(marks, (std::vector<std::string>{"inner", "late"}));
}

TEST_F(TaskTest, StopByHandleNameAndAll) {
  engine::TaskHandle h = runner->StartTask(runner->Forever());
  runner->StopTask(h);
  EXPECT_FALSE(h);
  // Names need not be unique: two tasks share "loop", and one StopTasks call ends both, taking the
  // count from 3 to 1.
  runner->StartTask(runner->Forever(), "loop");
  runner->StartTask(runner->Forever(), "loop");
  runner->StartTask(runner->Forever(), "other");
  EXPECT_EQ(world().tasks().Count(), 3u);
  runner->StopTasks("loop");
  EXPECT_EQ(world().tasks().Count(), 1u);
  runner->StopAllTasks();
  EXPECT_EQ(world().tasks().Count(), 0u);
  marks.clear();
  Step(0.1f);
  EXPECT_EQ(Count("tick"), 0);
}

// Stopping tasks in the middle of the list keeps the others running in the order they started,
// with new ones after them.
TEST_F(TaskTest, StoppedTasksLeaveTheOthersInStartOrder) {
  std::vector<engine::TaskHandle> handles;
  for (const char* tag : {"1", "2", "3", "4", "5"})
    handles.push_back(runner->StartTask(runner->Tagged(tag)));
  // The handles at 1 and 3 belong to tags "2" and "4", so gaps open between running tasks. Next
  // the first task goes and "6" is added, which must run last and not fill a gap.
  runner->StopTask(handles[1]);
  runner->StopTask(handles[3]);
  marks.clear();
  Step(0.1f);
  EXPECT_EQ(marks, (std::vector<std::string>{"1", "3", "5", "late"}));
  runner->StopTask(handles[0]);
  runner->StartTask(runner->Tagged("6"));
  marks.clear();
  Step(0.1f);
  EXPECT_EQ(marks, (std::vector<std::string>{"3", "5", "6", "late"}));
  EXPECT_EQ(world().tasks().Count(), 3u);
}

// A finished task's frame serves the next task of its size; frames alive at once are apart.
TEST_F(TaskTest, FramesOfFinishedTasksAreReused) {
  // Release takes the coroutine out of its Task, so the test owns it and must destroy it by hand.
  // It is never given to the scheduler.
  Task::Handle first = runner->OneFrame().Release();
  void* const place = first.address();
  first.destroy();
#if defined(__SANITIZE_ADDRESS__)
  EXPECT_TRUE(__asan_address_is_poisoned(place));  // a kept frame cannot be touched
#endif
  // Both come from the same function as the first, so their frames have the same size. The first
  // request gets the freed place, and the second must get another because the first is still
  // alive.
  Task::Handle again = runner->OneFrame().Release();
  Task::Handle beside = runner->OneFrame().Release();
  EXPECT_EQ(again.address(), place);
  EXPECT_NE(beside.address(), place);
  again.destroy();
  beside.destroy();
}

// Every way a task can end leaves its handle empty, as a component's "if the task is empty"
// test expects.
struct EndCase {
  const char* name;
  // False for the cases that are over before StartTask returns: a task without a wait and one that
  // stops itself.
  bool liveAfterStart;
  std::function<engine::TaskHandle(Runner&)> start;
  // Brings about the end of a task that is still live; it does nothing where the task ended during
  // the start.
  std::function<void(Runner&, engine::World&)> end;
};

class TaskHandleEndTest : public TaskTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(TaskHandleEndTest, HandleTestsFalseOnceTheTaskIsOver) {
  const EndCase& c = GetParam();
  engine::TaskHandle h = c.start(*runner);
  // The copy is taken before the end and is the one tested, so the result rests on the task's
  // state and not on a particular handle variable being cleared.
  engine::TaskHandle copy = h;
  EXPECT_EQ(static_cast<bool>(h), c.liveAfterStart);
  c.end(*runner, world());
  EXPECT_FALSE(copy);
  EXPECT_FALSE(runner->IsTaskRunning(copy));
  EXPECT_EQ(world().tasks().Count(), 0u);
}

// The last argument turns the case name into part of the test name, so names must be unique and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Ends, TaskHandleEndTest,
    ::testing::Values(
        EndCase{"EndedInsideStart", false, [](Runner& r) { return r.StartTask(r.Instant()); },
                [](Runner&, engine::World&) {}},
        EndCase{"EndedAfterAWait", true, [](Runner& r) { return r.StartTask(r.OneFrame()); },
                [](Runner&, engine::World& w) { w.Step(0.1f); }},
        EndCase{"StoppedByName", true, [](Runner& r) { return r.StartTask(r.Forever(), "loop"); },
                [](Runner& r, engine::World&) { r.StopTasks("loop"); }},
        EndCase{"StoppedAll", true, [](Runner& r) { return r.StartTask(r.Forever()); },
                [](Runner& r, engine::World&) { r.StopAllTasks(); }},
        EndCase{"StoppedItself", false,
                [](Runner& r) { return r.StartTask(r.StopsItself(), "self"); },
                [](Runner&, engine::World&) {}},
        EndCase{"OwnerDeactivated", true, [](Runner& r) { return r.StartTask(r.Forever()); },
                [](Runner& r, engine::World&) { r.gameObject().SetActive(false); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TaskTest, StoppingAnEndedOrEmptyHandleStopsNothingElse) {
  engine::TaskHandle ended = runner->StartTask(runner->Instant());
  engine::TaskHandle stopped = runner->StartTask(runner->Forever());
  // Keeps the old value for the later stop, whatever StopTask does to the handle passed to it.
  engine::TaskHandle stoppedCopy = stopped;
  runner->StopTask(stopped);
  // New tasks may take the places the old ones held; the old handles must not reach them.
  engine::TaskHandle a = runner->StartTask(runner->Forever());
  engine::TaskHandle b = runner->StartTask(runner->Forever());
  engine::TaskHandle empty;
  runner->StopTask(ended);
  runner->StopTask(stoppedCopy);
  runner->StopTask(empty);
  EXPECT_FALSE(ended);
  EXPECT_FALSE(stoppedCopy);
  EXPECT_TRUE(a);
  EXPECT_TRUE(b);
  EXPECT_EQ(world().tasks().Count(), 2u);
}

TEST_F(TaskTest, HandleFromAnotherWorldNeitherStopsNorOutlivesIt) {
  engine::TaskHandle mine = runner->StartTask(runner->Forever());
  // Declared outside the block so that it outlives the other world. Testing it afterwards must
  // give false without reaching into the destroyed world.
  engine::TaskHandle theirs;
  {
    engine::World other;
    auto* foreign = other.CreateGameObject("foreign")->AddComponent<Runner>();
    theirs = foreign->StartTask(foreign->Forever());
    // The stop is tried on a copy, so theirs remains usable for the checks that follow.
    engine::TaskHandle attempt = theirs;
    runner->StopTask(attempt);  // not this world's task: nothing happens
    EXPECT_TRUE(foreign->IsTaskRunning(theirs));
    EXPECT_FALSE(runner->IsTaskRunning(theirs));
  }
  EXPECT_FALSE(theirs);
  EXPECT_TRUE(mine);
}

TEST_F(TaskTest, TaskCanStopItself) {
  runner->StartTask(runner->StopsItself(), "self");
  // Two frames give a task that was not really stopped the chance to resume and leave "never".
  Steps(2, 0.1f);
  EXPECT_EQ(Count("self"), 1);
  EXPECT_EQ(Count("never"), 0);
  EXPECT_EQ(world().tasks().Count(), 0u);
}

// The two ticks are the start and the one frame run while the component is disabled. Deactivating
// the object ends the task for good: activating it again does not bring it back, so the count
// stays at 2.
TEST_F(TaskTest, DisablingTheComponentKeepsTasksDeactivatingTheObjectStopsThem) {
  runner->StartTask(runner->Forever());
  runner->SetEnabled(false);
  Step(0.1f);
  EXPECT_EQ(Count("tick"), 2);
  runner->gameObject().SetActive(false);
  runner->gameObject().SetActive(true);
  Step(0.1f);
  EXPECT_EQ(Count("tick"), 2);
  EXPECT_EQ(world().tasks().Count(), 0u);
}

TEST_F(TaskTest, DestroyingTheOwnerStopsItsTasks) {
  runner->StartTask(runner->Forever());
  // Destruction takes effect during the next frame, not in this call, so the task still ticks once
  // more. After the steps the test reads only the list and the world, since runner may no longer
  // point to a live component.
  world().Destroy(&runner->gameObject());
  Steps(3, 0.1f);
  EXPECT_EQ(Count("tick"), 2);  // the start, and the frame of the destruction
  EXPECT_EQ(world().tasks().Count(), 0u);
}

TEST_F(TaskTest, StartingOnAnInactiveObjectIsRefused) {
  runner->gameObject().SetActive(false);
  // The coroutine object is created but its body never begins, which is why the list stays empty.
  // The refusal is reported by an empty handle and a log line with the object's name.
  engine::TaskHandle h = runner->StartTask(runner->Forever());
  EXPECT_FALSE(h);
  EXPECT_TRUE(marks.empty());
  EXPECT_TRUE(log().Contains("tasks: cannot start a task on the inactive object runner"));
}

}  // namespace
