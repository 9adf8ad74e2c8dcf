/*
 * These tests check a component state machine by the order in which it calls its states' hooks.
 * Probe states write each hook into one journal, and the tests compare that journal after direct
 * state changes and after world frames. Awake makes the initial state current, the first frame
 * enters it, and each frame updates the current state unless it is idle or gone. Changes requested
 * by a test run their exit and enter hooks at once, without waiting for a frame.
 */
#include "game/lib/fsm/state_machine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/world_fixture.h"

using engine::GameObject;
using Korvale::FSM::StateMachine;
using Journal = std::vector<std::string>;

namespace {

// The journal is a function-local static because the probe states hold no pointer to the fixture.
// It outlives each test, so the fixture has to clear it.
Journal& Calls() {
  static Journal calls;
  return calls;
}

// Writes "<tag>.<Hook>" for every hook the machine reaches.
class FsmProbeState : public Korvale::FSM::State {
  BH_OBJECT(FsmProbeState, Korvale::FSM::State)
  std::string tag = "state";

 protected:
  void OnInit() override { Calls().push_back(tag + ".Init"); }
  void OnEnter() override { Calls().push_back(tag + ".Enter"); }
  void OnUpdate() override { Calls().push_back(tag + ".Update"); }
  void OnExit() override { Calls().push_back(tag + ".Exit"); }
};
BH_REFLECT(FsmProbeState) {
  return engine::TypeBuilder<FsmProbeState>("FsmProbeState")
      .Field<&FsmProbeState::tag>("tag")
      .Build();
}

// A state with no per-frame work of its own, as an item lying on the ground.
class FsmRestState : public FsmProbeState {
  BH_OBJECT(FsmRestState, FsmProbeState)

 protected:
  // Goes past FsmProbeState::OnUpdate to the base, so no "rest.Update" is ever written and the
  // state can become idle.
  void OnUpdate() override { State::OnUpdate(); }  // the base: nothing to do each frame
};
BH_REFLECT(FsmRestState) {
  return engine::TypeBuilder<FsmRestState>("FsmRestState").Build();
}

// The smallest concrete machine: it adds no fields, which lets the reflection test show that its
// only field comes from the template base.
class FsmProbeMachine : public StateMachine<FsmProbeState> {
  BH_OBJECT(FsmProbeMachine, StateMachine<FsmProbeState>)
};
BH_REFLECT(FsmProbeMachine) {
  return engine::TypeBuilder<FsmProbeMachine>("FsmProbeMachine").Build();
}

class StateMachineTest : public testkit::WorldTest {
 protected:
  // Clearing here, not at the end of a test, also drops whatever hooks ran while the previous
  // test's world was torn down.
  StateMachineTest() { Calls().clear(); }

  // The tag is set after the component is added, which is early enough because no hook runs before
  // the machine first enters the state.
  static FsmProbeState* AddState(GameObject* go, const std::string& tag) {
    auto* s = go->AddComponent<FsmProbeState>();
    s->tag = tag;
    return s;
  }

  // A live machine with states "A" and "B" and the given initial state (none when empty).
  FsmProbeMachine* MakeMachine(const std::string& initial) {
    // Built inactive because Awake takes the current state from initialState; on an active object
    // it would run before that field is set.
    GameObject* go = MakeInactive("machine");
    auto* m = go->AddComponent<FsmProbeMachine>();
    a = AddState(go, "A");
    b = AddState(go, "B");
    if (initial == "A") m->initialState = a;
    if (initial == "B") m->initialState = b;
    go->SetActive(true);
    // Counts what StateChangedEvent reports from here on. It is attached before the first frame,
    // so a change reported for the initial entry would be counted.
    m->StateChangedEvent.Add([this] { ++changes; });
    return m;
  }

  // Both are null until MakeMachine fills them; tests that build their own machine must not use
  // them.
  FsmProbeState* a = nullptr;
  FsmProbeState* b = nullptr;
  int changes = 0;
};

// Reflection has to treat a template instance as an ordinary base type: found by name, with its
// own update flag and field.
TEST_F(StateMachineTest, TheMachinesTableCarriesItsInitialStateForEveryConcreteMachine) {
  const engine::TypeInfo& base = StateMachine<FsmProbeState>::StaticType();
  EXPECT_EQ(base.name, "StateMachine<FsmProbeState>");
  EXPECT_EQ(engine::types::Find("StateMachine<FsmProbeState>"), &base);
  EXPECT_TRUE(base.hasUpdate);
  const engine::TypeInfo& concrete = FsmProbeMachine::StaticType();
  EXPECT_EQ(concrete.base, &base);
  EXPECT_TRUE(concrete.hasUpdate);
  ASSERT_NE(base.FindField("initialState"), nullptr);
  // The same pointer is expected, so the derived table refers to the base's field entry and holds
  // no copy of it.
  EXPECT_EQ(concrete.FindField("initialState"), base.FindField("initialState"));
  std::vector<std::string> names;
  for (const engine::FieldInfo* f : concrete.AllFields())
    names.push_back(f->name);
  EXPECT_EQ(names, std::vector<std::string>{"initialState"});
  // State is abstract: the table has no factory.
  EXPECT_FALSE(static_cast<bool>(Korvale::FSM::State::StaticType().create));
}

// Init belongs to the first entry only, and just before Enter. Five changes give five Enters but
// four Exits, since nothing was current before the first. No frame runs, so no Update appears.
TEST_F(StateMachineTest, StateEnteredThreeTimesInitialisesOnce) {
  FsmProbeMachine* m = MakeMachine("");
  m->ChangeState(a);
  m->ChangeState(b);
  m->ChangeState(a);
  m->ChangeState(b);
  m->ChangeState(a);
  EXPECT_EQ(Calls(), (Journal{"A.Init", "A.Enter", "A.Exit", "B.Init", "B.Enter", "B.Exit",
                              "A.Enter", "A.Exit", "B.Enter", "B.Exit", "A.Enter"}));
  EXPECT_TRUE(a->inited());
  EXPECT_EQ(changes, 5);
}

TEST_F(StateMachineTest, InitialStateIsEnteredBeforeTheFirstFrameThenUpdated) {
  FsmProbeMachine* m = MakeMachine("A");
  EXPECT_EQ(m->CurrentState().Get(), a);
  EXPECT_TRUE(Calls().empty());  // Awake enters nothing
  // One frame does both: Start enters A, and the update follows in the same frame.
  Step();
  EXPECT_EQ(Calls(), (Journal{"A.Init", "A.Enter", "A.Update"}));
  Step();
  EXPECT_EQ(Calls().back(), "A.Update");
  EXPECT_EQ(changes, 0);  // the initial entry is no change
}

TEST_F(StateMachineTest, SetInitialStateAfterInstantiateEntersOnlyThatState) {
  GameObject* tmpl = world().CreateTemplate("item");
  auto* tm = tmpl->AddComponent<FsmProbeMachine>();
  auto* ta = AddState(tmpl, "A");
  AddState(tmpl, "B");
  // Points at the template's own state, so the copy is only right if instantiating redirects the
  // reference to the copy's matching component.
  tm->initialState = ta;

  FsmProbeMachine* copy = world().Instantiate(*tm);
  ASSERT_NE(copy, nullptr);
  auto states = copy->gameObject().GetComponents<FsmProbeState>();
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(copy->CurrentState().Get(), states[0]);  // remapped to the copy's own A
  // Before the first frame this only swaps which state is current. A gets no Exit and B is entered
  // later by Start, unlike ChangeState, which calls hooks immediately.
  copy->SetInitialState(states[1]);
  EXPECT_EQ(copy->CurrentState().Get(), states[1]);
  EXPECT_TRUE(Calls().empty());

  Steps(3);
  EXPECT_EQ(Calls(), (Journal{"B.Init", "B.Enter", "B.Update", "B.Update", "B.Update"}));
  EXPECT_FALSE(states[0]->inited());
  // The template itself never runs; only the copy's B was initialised.
  EXPECT_FALSE(ta->inited());
}

// Choosing the current state again is a restart, not a no-op: it counts as a change, but Init is
// not repeated.
TEST_F(StateMachineTest, ChangeToTheCurrentStateExitsAndEntersAgain) {
  FsmProbeMachine* m = MakeMachine("A");
  Step();
  Calls().clear();
  m->ChangeState(a);
  EXPECT_EQ(Calls(), (Journal{"A.Exit", "A.Enter"}));
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(m->CurrentState().Get(), a);
}

TEST_F(StateMachineTest, ChangeWithNoCurrentStateOnlyEnters) {
  FsmProbeMachine* m = MakeMachine("");
  Step();  // no initial state: nothing entered, nothing updated
  EXPECT_TRUE(Calls().empty());
  EXPECT_EQ(m->CurrentState(), nullptr);
  m->ChangeState(b);
  EXPECT_EQ(Calls(), (Journal{"B.Init", "B.Enter"}));
  EXPECT_EQ(changes, 1);
  Step();
  EXPECT_EQ(Calls().back(), "B.Update");
}

// The initial state and the current state can differ. Start follows the first and the update the
// second, so after one frame both A and B have been entered with only one change reported.
TEST_F(StateMachineTest, ChangeBeforeTheFirstFrameEntersAtOnceAndInitialStateLater) {
  FsmProbeMachine* m = MakeMachine("A");
  m->ChangeState(b);
  // A is current since Awake, so it is exited although it was never entered.
  EXPECT_EQ(Calls(), (Journal{"A.Exit", "B.Init", "B.Enter"}));
  Step();
  // Start enters initialState; the current state stays B and gets the update.
  EXPECT_EQ(Calls(), (Journal{"A.Exit", "B.Init", "B.Enter", "A.Init", "A.Enter", "B.Update"}));
  EXPECT_EQ(m->CurrentState().Get(), b);
  EXPECT_EQ(changes, 1);
}

TEST_F(StateMachineTest, DestroyedCurrentStateIsNeitherUpdatedNorExited) {
  FsmProbeMachine* m = MakeMachine("A");
  Step();
  Calls().clear();
  // The machine's reference to A now reads as empty. Frames skip it, and the next change has
  // nothing to exit.
  world().DestroyImmediate(a);
  Steps(2);
  EXPECT_TRUE(Calls().empty());
  m->ChangeState(b);
  EXPECT_EQ(Calls(), (Journal{"B.Init", "B.Enter"}));
}

TEST_F(StateMachineTest, ChangeToAMissingStateIsReportedAndChangesNothing) {
  FsmProbeMachine* m = MakeMachine("A");
  Step();
  Calls().clear();
  // The target is checked before the current state is exited; otherwise A would have left with
  // nothing to replace it.
  m->ChangeState(nullptr);
  EXPECT_TRUE(Calls().empty());
  EXPECT_EQ(m->CurrentState().Get(), a);
  EXPECT_EQ(changes, 0);
  EXPECT_TRUE(
      log().Contains(engine::LogLevel::Error,
                     "fsm: machine: ChangeState needs a live state; the state is unchanged"));
}

}  // namespace

namespace {

// Every way of making a state current must bring the per-frame step back after an idle state.
TEST_F(StateMachineTest, AnIdleStateIsSkippedButTheNextStateIsUpdatedAgain) {
  FsmProbeMachine* m = MakeMachine("");
  auto* rest = m->gameObject().AddComponent<FsmRestState>();
  rest->tag = "rest";
  m->ChangeState(rest);
  Steps(3);
  EXPECT_TRUE(rest->idle());
  Calls().clear();
  m->ChangeState(a);
  Steps(2);
  EXPECT_EQ(Calls(), (Journal{"rest.Exit", "A.Init", "A.Enter", "A.Update", "A.Update"}));

  m->ChangeState(rest);
  // Lets the rest state go idle again, so that SetInitialState meets a machine whose updates are
  // being skipped.
  Steps(2);
  Calls().clear();
  // The machine has already started, so this replaces the current state without any Exit, Init or
  // Enter. B's update in the next frame is the only call expected.
  m->SetInitialState(b);
  Step();
  EXPECT_EQ(Calls(), Journal{"B.Update"});
}

}  // namespace
