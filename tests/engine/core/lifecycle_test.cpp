#include <gtest/gtest.h>

#include "tests/engine/core/probe.h"
#include "tests/support/world_fixture.h"

using engine::GameObject;
using testkit::Journal;
using testkit::Probe;
using Lines = std::vector<std::string>;

namespace {

class LifecycleTest : public testkit::WorldTest {
 protected:
  // The journal is shared and not part of the fixture, so lines from an earlier test would
  // otherwise be compared too.
  LifecycleTest() { Journal().clear(); }
  Probe* AddProbe(GameObject* go, const std::string& tag) {
    auto* p = go->AddComponent<Probe>();
    // On an active object Awake and OnEnable have already run inside AddComponent and were logged
    // under the default tag. Tests that check those lines by tag therefore start from an inactive
    // object.
    p->tag = tag;
    return p;
  }
};

TEST_F(LifecycleTest, FirstFrameRunsStartBeforeUpdatesInFrameOrder) {
  // The frame below lasts exactly one fixed step, so one FixedUpdate line is expected.
  world().time().fixedDeltaTime = 0.02f;
  Journal().clear();
  GameObject* go = MakeInactive("a");
  AddProbe(go, "a");
  go->SetActive(true);
  Step(0.02f);
  EXPECT_EQ(Journal(), (Lines{"a.Awake", "a.OnEnable", "a.Start", "a.FixedUpdate", "a.Update",
                              "a.LateUpdate"}));
}

TEST_F(LifecycleTest, InactiveObjectGetsAwakeOnlyWhenActivated) {
  GameObject* go = MakeInactive("a");
  AddProbe(go, "a");
  Steps(2);
  EXPECT_TRUE(Journal().empty());
  go->SetActive(true);
  EXPECT_EQ(Journal(), (Lines{"a.Awake", "a.OnEnable"}));
  // Awake comes once in a component's life; switching the object off and on again repeats only
  // OnDisable and OnEnable.
  go->SetActive(false);
  go->SetActive(true);
  EXPECT_EQ(Journal(), (Lines{"a.Awake", "a.OnEnable", "a.OnDisable", "a.OnEnable"}));
}

TEST_F(LifecycleTest, DisabledComponentIsAwokenButNotStartedUntilEnabled) {
  GameObject* go = MakeInactive("a");
  Probe* p = AddProbe(go, "a");
  // Awake depends on the object being active and not on the component being enabled, so it runs
  // alone here. OnEnable and Start wait for the flag.
  p->SetEnabled(false);
  go->SetActive(true);
  Step();
  EXPECT_EQ(Journal(), (Lines{"a.Awake"}));
  p->SetEnabled(true);
  Step();
  EXPECT_EQ(Journal(), (Lines{"a.Awake", "a.OnEnable", "a.Start", "a.FixedUpdate", "a.Update",
                              "a.LateUpdate"}));
}

// A frame-idle component is passed over by every list until it is woken, whatever else happens
// to the lists meanwhile; idleness is not the enabled flag.
TEST_F(LifecycleTest, FrameIdleComponentIsPassedOverUntilWoken) {
  Probe* a = AddProbe(Make("a"), "a");
  Probe* b = AddProbe(Make("b"), "b");
  Step();
  b->SetFrameIdle(true);
  Journal().clear();
  Step();
  EXPECT_EQ(Journal(), (Lines{"a.FixedUpdate", "a.Update", "a.LateUpdate"}));
  EXPECT_TRUE(b->enabled());

  // Lists re-sorted by a newcomer, b switched off and on: still idle.
  AddProbe(Make("c"), "c");
  b->SetEnabled(false);
  b->SetEnabled(true);
  Step();
  // Read after a frame that has dealt with the newcomer and the re-enabled b, so the next frame
  // shows whether b is still passed over.
  const int before = b->updates;
  Step();
  EXPECT_EQ(b->updates, before);

  b->SetFrameIdle(false);
  Step();
  EXPECT_EQ(b->updates, before + 1);
  // Disabled beats awake.
  b->SetEnabled(false);
  Step();
  EXPECT_EQ(b->updates, before + 1);
  EXPECT_GT(a->updates, 0);
}

// Objects made during an update are awake at once and start in the next frame.
class Spawner : public engine::Component {
  BH_OBJECT(Spawner, engine::Component)
  bool spawned = false;
  void Update() override {
    // Without this guard a further child would be made in every frame, and the second frame's
    // journal would hold more than the first child's lines.
    if (spawned) return;
    spawned = true;
    GameObject* child = world().CreateGameObject("child");
    child->AddComponent<Probe>()->tag = "child";
    Journal().push_back("spawned");
  }
};
BH_REFLECT(Spawner) {
  return engine::TypeBuilder<Spawner>("Spawner").Build();
}

TEST_F(LifecycleTest, ObjectMadeMidFrameStartsNextFrame) {
  world().time().fixedDeltaTime = 1.0f;  // no fixed steps in these frames
  Make("spawner")->AddComponent<Spawner>();
  Step(0.1f);
  // Awake and OnEnable run inside AddComponent; the tag is set only after, hence "probe".
  EXPECT_EQ(Journal(), (Lines{"probe.Awake", "probe.OnEnable", "spawned"}));
  Journal().clear();
  Step(0.1f);
  EXPECT_EQ(Journal(), (Lines{"child.Start", "child.Update", "child.LateUpdate"}));
}

TEST_F(LifecycleTest, ExecutionOrderThenCreationOrder) {
  world().time().fixedDeltaTime = 1.0f;
  AddProbe(Make("a"), "a");
  AddProbe(Make("b"), "b");
  // Created last but expected first in each phase, so the execution order outranks the creation
  // order. A phase also runs through all components before the next one begins.
  Make("c")->AddComponent<testkit::EarlyProbe>()->tag = "early";
  Journal().clear();
  Step(0.1f);
  EXPECT_EQ(Journal(), (Lines{"early.Start", "a.Start", "b.Start", "early.Update", "a.Update",
                              "b.Update", "early.LateUpdate", "a.LateUpdate", "b.LateUpdate"}));
}

TEST_F(LifecycleTest, ActivatingATreeWakesByExecutionOrderThenCreationOrder) {
  // "a", then "b" with the early probe two levels down, then "c".
  auto fill = [&](GameObject* root) {
    AddProbe(root, "root");
    AddProbe(Make("a", root), "a");
    Make("deep", Make("b", root))->AddComponent<testkit::EarlyProbe>()->tag = "early";
    AddProbe(Make("c", root), "c");
  };
  // Each component gets its Awake and OnEnable as a pair before the next one wakes. The early
  // probe goes first despite its depth in the tree, and the rest follow in the order they were
  // added.
  const Lines expected{"early.Awake", "early.OnEnable", "root.Awake", "root.OnEnable",
                       "a.Awake",     "a.OnEnable",     "c.Awake",    "c.OnEnable"};

  GameObject* root = MakeInactive("root");
  fill(root);
  root->SetActive(true);
  EXPECT_EQ(Journal(), expected);

  GameObject* tmpl = world().CreateTemplate("root");
  fill(tmpl);
  EXPECT_EQ(Journal(), expected);  // template objects stay asleep
  Journal().clear();
  // The copy must wake in the same order as the hand-built tree, so the ordering has to survive
  // copying.
  world().Instantiate(*tmpl);
  EXPECT_EQ(Journal(), expected);
}

// Wakes before the probes and destroys or hides others of the same waking group.
class WakeMeddler : public engine::Component {
  BH_OBJECT(WakeMeddler, engine::Component)
  engine::Ref<GameObject> destroyVictim;
  engine::Ref<GameObject> hideVictim;
  void Awake() override {
    if (destroyVictim) world().DestroyImmediate(destroyVictim.Get());
    if (hideVictim) hideVictim->SetActive(false);
  }
};
BH_REFLECT(WakeMeddler) {
  // The low order makes this wake ahead of the plain probes, although the test adds it to the tree
  // last. Only then are its victims still waiting to wake when it acts.
  return engine::TypeBuilder<WakeMeddler>("WakeMeddler").Order(-500).Build();
}

TEST_F(LifecycleTest, ComponentsDestroyedOrHiddenByAnEarlierAwakeDoNotWake) {
  GameObject* root = MakeInactive("root");
  GameObject* doomed = Make("doomed", root);
  AddProbe(doomed, "doomed");
  GameObject* hidden = Make("hidden", root);
  AddProbe(hidden, "hidden");
  AddProbe(Make("kept", root), "kept");
  auto* meddler = Make("meddler", root)->AddComponent<WakeMeddler>();
  meddler->destroyVictim = doomed;
  meddler->hideVictim = hidden;
  root->SetActive(true);
  EXPECT_EQ(Journal(), (Lines{"kept.Awake", "kept.OnEnable"}));
  // Hiding only postponed the waking: the root is active by now, so showing the object gives it
  // its first Awake. The destroyed one never logs anything.
  hidden->SetActive(true);
  EXPECT_EQ(Journal(), (Lines{"kept.Awake", "kept.OnEnable", "hidden.Awake", "hidden.OnEnable"}));
}

TEST_F(LifecycleTest, DestroyTakesEffectAtEndOfFrame) {
  GameObject* parent = Make("parent");
  AddProbe(parent, "p");
  GameObject* child = Make("child", parent);
  AddProbe(child, "c");
  // The raw pointers dangle once the frame has ended. A Ref turns false instead, so it can be
  // tested after the objects are gone.
  engine::Ref<GameObject> parentRef = parent, childRef = child;
  Step();
  Journal().clear();
  world().Destroy(parent);
  EXPECT_TRUE(parentRef);  // still there until the frame ends
  Step();
  EXPECT_FALSE(parentRef);
  EXPECT_FALSE(childRef);
  // The frame runs to its end first.
  EXPECT_EQ(Journal(),
            (Lines{"p.FixedUpdate", "c.FixedUpdate", "p.Update", "c.Update", "p.LateUpdate",
                   "c.LateUpdate", "p.OnDisable", "c.OnDisable", "p.OnDestroy", "c.OnDestroy"}));
}

// Queues the destruction of others from its OnDestroy.
class Chain : public Probe {
  // The base hook is called first so that the object's own OnDestroy line is logged before it
  // queues others.
  BH_OBJECT(Chain, Probe)
  std::vector<engine::Ref<GameObject>> next;
  void OnDestroy() override {
    Probe::OnDestroy();
    for (const auto& go : next)
      world().Destroy(go.Get());
  }
};
BH_REFLECT(Chain) {
  return engine::TypeBuilder<Chain>("Chain").Build();
}

// Destroys queued from hooks while the end of the frame destroys the queue go in that same
// frame, frame after frame, each object once.
TEST_F(LifecycleTest, DestroyQueuedByOnDestroyGoesInTheSameFrame) {
  // The names are reused in each round, so an object or a queue entry left over from one round
  // would upset the lookups or the journal of the next.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    GameObject* a = Make("a");
    GameObject* b = Make("b");
    GameObject* c = Make("c");
    auto* first = a->AddComponent<Chain>();
    first->tag = "a";
    auto* second = b->AddComponent<Chain>();
    second->tag = "b";
    second->next = {c, a};  // a is already going
    AddProbe(c, "c");
    // Destroying a queues b, whose hook queues c and, once more, a. All three must be gone after
    // one Step, and the repeated request must not give a second pair of lines for a.
    first->next = {b};
    Step();
    Journal().clear();
    world().Destroy(a);
    Step();
    EXPECT_EQ(world().Find("a"), nullptr);
    EXPECT_EQ(world().Find("b"), nullptr);
    EXPECT_EQ(world().Find("c"), nullptr);
    // The objects still get their updates in that frame, so only the closing lines are picked out
    // for comparison.
    Lines ends;
    for (const std::string& line : Journal())
      if (line.ends_with("OnDisable") || line.ends_with("OnDestroy")) ends.push_back(line);
    EXPECT_EQ(ends, (Lines{"a.OnDisable", "a.OnDestroy", "b.OnDisable", "b.OnDestroy",
                           "c.OnDisable", "c.OnDestroy"}));
  }
}

TEST_F(LifecycleTest, OnDestroyOnlyAfterAwake) {
  // The object never becomes active, so its probe never wakes and has nothing to undo: neither
  // OnDisable nor OnDestroy may be logged.
  GameObject* go = MakeInactive("never");
  AddProbe(go, "n");
  world().DestroyImmediate(go);
  EXPECT_TRUE(Journal().empty());
}

// Destroys its victim at once during its own update.
class Killer : public engine::Component {
  BH_OBJECT(Killer, engine::Component)
  engine::Ref<GameObject> victim;
  void Update() override {
    // The Ref turns false once the victim is gone, so later updates do not try to destroy it
    // again.
    if (victim) world().DestroyImmediate(victim.Get());
  }
};
BH_REFLECT(Killer) {
  return engine::TypeBuilder<Killer>("Killer").Build();
}

TEST_F(LifecycleTest, DestroyImmediateDuringUpdateSkipsTheVictim) {
  GameObject* a = Make("a");
  GameObject* b = Make("b");
  AddProbe(b, "b");
  Step();
  a->AddComponent<Killer>()->victim = b;
  Step();  // the killer starts, then kills b before b's update in the same frame... or after
  // Cleared after the frame of the kill, so it does not matter whether b had its update before it
  // died. In the two frames that follow it must have none.
  Journal().clear();
  Steps(2);
  EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "b.Update"), 0);
  EXPECT_EQ(world().Find("b"), nullptr);
}

TEST_F(LifecycleTest, ComponentSearches) {
  GameObject* root = Make("root");
  GameObject* mid = Make("mid", root);
  GameObject* leaf = Make("leaf", mid);
  Probe* p = AddProbe(mid, "mid");
  EXPECT_EQ(leaf->GetComponentInParent<Probe>(), p);
  EXPECT_EQ(root->GetComponentInChildren<Probe>(), p);
  EXPECT_EQ(root->GetComponent<Probe>(), nullptr);
  EXPECT_EQ(world().FindObjectOfType<Probe>(), p);
  // From here on the plain searches must miss the probe, and only those passed true may find it,
  // because its object is no longer active.
  mid->SetActive(false);
  EXPECT_EQ(world().FindObjectOfType<Probe>(), nullptr);
  EXPECT_EQ(world().FindObjectOfType<Probe>(true), p);
  EXPECT_EQ(root->GetComponentInChildren<Probe>(), nullptr);
  EXPECT_EQ(root->GetComponentInChildren<Probe>(true), p);
}

// Paths resolve as scene references do: from the first root of the name, through the first
// child of each name; hidden objects only when asked for.
TEST_F(LifecycleTest, FindByPath) {
  GameObject* ui = Make("UI");
  GameObject* panel = Make("Panel", ui);
  GameObject* content = Make("Content", panel);
  Make("Content", panel);  // a second child of the name: the first one counts
  Make("Panel");           // a second root of the name: the first one counts
  EXPECT_EQ(world().Find("UI/Panel/Content"), content);
  EXPECT_EQ(world().Find("UI/Panel"), panel);
  EXPECT_EQ(world().Find("UI/Missing"), nullptr);
  EXPECT_EQ(world().Find("Nowhere/Panel"), nullptr);
  panel->SetActive(false);
  EXPECT_EQ(world().Find("UI/Panel/Content"), nullptr);
  EXPECT_EQ(world().Find("UI/Panel/Content", true), content);
  EXPECT_EQ(world().Find("Content"), nullptr);
  EXPECT_EQ(world().Find("Content", true), content);
}

TEST_F(LifecycleTest, KeptObjectsSurviveSceneUnload) {
  engine::SceneId scene = world().CreateScene("level");
  // Both objects below are created in this scene because it is the active one; only
  // DontDestroyOnLoad separates them when it is unloaded.
  world().SetActiveScene(scene);
  GameObject* kept = Make("kept");
  GameObject* gone = Make("gone");
  AddProbe(gone, "gone");
  world().DontDestroyOnLoad(*kept);
  engine::Ref<GameObject> keptRef = kept, goneRef = gone;
  Journal().clear();
  world().UnloadScene(scene);
  EXPECT_TRUE(keptRef);
  EXPECT_FALSE(goneRef);
  EXPECT_EQ(Journal(), (Lines{"gone.OnDisable", "gone.OnDestroy"}));
}

TEST_F(LifecycleTest, DelayedCallRunsByNameAfterSeconds) {
  world().time().fixedDeltaTime = 10.0f;
  Probe* p = AddProbe(Make("a"), "a");
  Step(0.1f);
  Journal().clear();
  // Frames of 0.1 s bring the call to 0.2 s after two steps, still too early, and to 0.3 s after
  // the third, when it must run once.
  p->Invoke("Ping", 0.25f);
  Step(0.1f);
  Step(0.1f);
  EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "a.Ping"), 0);
  Step(0.1f);
  EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "a.Ping"), 1);
  p->Invoke("Ping", 0.1f);
  p->CancelInvoke("Ping");
  Steps(3, 0.1f);
  EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "a.Ping"), 1);
  // An unknown name is reported by Invoke itself: no frame runs between the call and the check of
  // the log.
  p->Invoke("NoSuchThing", 0.1f);
  EXPECT_TRUE(log().Contains("invoke: Probe has no operation NoSuchThing"));
}

TEST_F(LifecycleTest, CancellingAgainAfterACancelIsHarmless) {
  world().time().fixedDeltaTime = 10.0f;
  Probe* p = AddProbe(Make("a"), "a");
  Step(0.1f);
  Journal().clear();
  p->Invoke("Ping", 0.1f);
  p->CancelInvoke("Ping");
  p->CancelInvoke("Ping");  // meets the cancelled call still waiting to be swept
  p->Invoke("Ping", 0.1f);
  p->CancelInvoke();
  p->CancelInvoke("Ping");
  // The only one of the three calls left uncancelled. Exactly one Ping shows that the earlier
  // cancels neither let an old call through nor took this one with them.
  p->Invoke("Ping", 0.1f);
  Steps(2, 0.1f);
  EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "a.Ping"), 1);
}

TEST_F(LifecycleTest, TimeIsScaledAndCapped) {
  world().time().timeScale = 0.5f;
  Step(0.1f);
  EXPECT_FLOAT_EQ(world().time().deltaTime, 0.05f);
  world().time().timeScale = 1.0f;
  // The cap applies to the scaled frame time only: deltaTime stops at maximumDeltaTime, while
  // unscaledDeltaTime keeps the full 5 s.
  Step(5.0f);
  EXPECT_FLOAT_EQ(world().time().deltaTime, world().time().maximumDeltaTime);
  EXPECT_FLOAT_EQ(world().time().unscaledDeltaTime, 5.0f);
}

TEST_F(LifecycleTest, FixedStepsFollowAccumulatedTime) {
  Probe* p = AddProbe(Make("a"), "a");
  (void)p;
  Journal().clear();
  // This test does not set the fixed step, so its counts rest on the World's default being 0.02 s:
  // 0.05 s holds two steps.
  Step(0.05f);  // two fixed steps, 0.01 left over
  Step(0.01f);  // 0.02 reached: one more
  EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "a.FixedUpdate"), 3);
}

// Asks the app to quit from its Update on a chosen frame.
class QuitAsker : public engine::Component {
  BH_OBJECT(QuitAsker, engine::Component)

 public:
  uint64_t onFrame = 0;
  void Update() override {
    // Frames count from 1 here: with onFrame at 3, the request comes in the third Step and not
    // after it.
    if (engine::Time::frameCount() == onFrame) world().RequestQuit();
  }
};
BH_REFLECT(QuitAsker) {
  return engine::TypeBuilder<QuitAsker>("LifecycleTest_QuitAsker").Build();
}

TEST_F(LifecycleTest, AQuitRequestLetsTheFrameFinishAndStaysSet) {
  EXPECT_FALSE(world().quitRequested()) << "a new World runs until asked";
  GameObject* go = Make("a");
  go->AddComponent<QuitAsker>()->onFrame = 3;
  AddProbe(Make("b"), "b");  // created later: updates after the asker
  Steps(2);
  EXPECT_FALSE(world().quitRequested());
  Journal().clear();
  Step();
  EXPECT_TRUE(world().quitRequested());
  EXPECT_EQ(Journal(), (Lines{"b.FixedUpdate", "b.Update", "b.LateUpdate"}))
      << "the rest of the frame runs after the request";
  Step();
  EXPECT_TRUE(world().quitRequested()) << "the request is not taken back by a frame";
  // Made while the first World still has its request set, so a flag shared between Worlds would
  // show up as true here.
  engine::World other;
  EXPECT_FALSE(other.quitRequested()) << "each World has its own request";
}

}  // namespace

namespace {
TEST(OperationArguments, NumbersConvertBetweenIntAndFloat) {
  EXPECT_FLOAT_EQ(engine::ConvertOpArg<float>(engine::OpArg{3}), 3.0f);
  EXPECT_EQ(engine::ConvertOpArg<int>(engine::OpArg{2.9f}), 2);
  EXPECT_EQ(engine::ConvertOpArg<std::string>(engine::OpArg{3}), "");
  EXPECT_TRUE(engine::ConvertOpArg<bool>(engine::OpArg{true}));
  EXPECT_FALSE(engine::ConvertOpArg<bool>(engine::OpArg{1}));
}
}  // namespace

// Death tests need a child process: none in the unit tests built for the web (under Node).
#if GTEST_HAS_DEATH_TEST
TEST(RefDeathTest, DereferencingAnAbsentRefStopsWithItsTypeInDebugBuilds) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The stop itself, in every build: its message names the handle's type.
  EXPECT_DEATH(engine::AbsentRefDereferenced(typeid(Probe)),
               "dereferenced an absent Ref<testkit::Probe>");
#ifndef NDEBUG
  // Debug builds reach it through -> and *; release builds do not check.
  engine::Ref<Probe> absent;
  EXPECT_DEATH(absent->tag = "x", "dereferenced an absent Ref<testkit::Probe>");
  EXPECT_DEATH((void)(*absent).tag, "absent Ref<testkit::Probe>");
#endif
}
#endif
