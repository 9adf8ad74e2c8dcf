#include <gtest/gtest.h>

#include "engine/core/event.h"
#include "engine/core/type_info.h"
#include "tests/support/world_fixture.h"

namespace {

class Listener : public engine::Component {
  BH_OBJECT(Listener, engine::Component)
  std::vector<int>* out = nullptr;
  int id = 0;
  void OnValue(int v) { out->push_back(id * 100 + v); }
  void OnNegated(int v) { out->push_back(-(id * 100 + v)); }
  // Members whose signature differs from the event's but takes its arguments.
  void OnLong(long v) const { out->push_back(id * 1000 + static_cast<int>(v)); }
  int OnValueCounted(const int& v) {
    out->push_back(-v);
    return v;
  }
};

// A listener whose handler is inherited.
class DerivedListener : public Listener {
  BH_OBJECT(DerivedListener, Listener)
};
BH_REFLECT(DerivedListener) {
  return engine::TypeBuilder<DerivedListener>("DerivedListener").Build();
}
BH_REFLECT(Listener) {
  return engine::TypeBuilder<Listener>("Listener").Build();
}

class EventTest : public testkit::WorldTest {
 protected:
  Listener* MakeListener(int id) {
    auto* l = Make("l" + std::to_string(id))->AddComponent<Listener>();
    l->out = &calls;
    l->id = id;
    return l;
  }
  std::vector<int> calls;
  engine::Event<int> event;
};

TEST_F(EventTest, RegistrationOrderAndDoubleRegistration) {
  Listener* a = MakeListener(1);
  Listener* b = MakeListener(2);
  event.Add(a, &Listener::OnValue);
  event.Add(b, &Listener::OnValue);
  event.Add(a, &Listener::OnValue);
  event.Invoke(5);
  EXPECT_EQ(calls, (std::vector<int>{105, 205, 105}));
  calls.clear();
  event.Remove(a, &Listener::OnValue);  // one registration goes, the other stays
  event.Invoke(6);
  EXPECT_EQ(calls, (std::vector<int>{106, 206}));
}

// Bound methods go by their place in a table per class: each binding must keep its own method,
// also in copies (a Slot calls a copy).
TEST_F(EventTest, SeveralMethodsOfOneClassKeepTheirOwnTargets) {
  Listener* a = MakeListener(1);
  event.Add(a, &Listener::OnNegated);
  event.Add(a, &Listener::OnValue);
  event.Add(a, &Listener::OnNegated);
  event.Invoke(2);
  EXPECT_EQ(calls, (std::vector<int>{-102, 102, -102}));
  calls.clear();
  event.Remove(a, &Listener::OnValue);
  engine::Slot<int> slot;
  slot.Set(engine::Delegate<int>::Bind(a, &Listener::OnValue));
  event.Invoke(3);
  slot.Invoke(4);
  EXPECT_EQ(calls, (std::vector<int>{-103, -103, 104}));
}

TEST_F(EventTest, DestroyedOwnersAreSkippedAndDropped) {
  Listener* a = MakeListener(1);
  Listener* b = MakeListener(2);
  event.Add(a, &Listener::OnValue);
  event.Add(b, &Listener::OnValue);
  world().DestroyImmediate(&a->gameObject());
  event.Invoke(1);
  EXPECT_EQ(calls, (std::vector<int>{201}));
  EXPECT_EQ(event.Count(), 1);
}

TEST_F(EventTest, LambdasCompareByCopyAndChangesDuringARaise) {
  engine::Delegate<int> log = [&](int v) { calls.push_back(v); };
  engine::Delegate<int> adder = [&](int) { event.Add(log); };
  event.Add(adder);
  event.Invoke(1);  // the handler added during the raise runs from the next raise on
  EXPECT_TRUE(calls.empty());
  event.Remove(adder);
  event.Invoke(2);
  EXPECT_EQ(calls, (std::vector<int>{2}));
  engine::Delegate<int> lookalike = [&](int v) { calls.push_back(v); };
  event.Remove(lookalike);  // a different lambda object: nothing removed
  EXPECT_TRUE(event.HasListeners());
  event.Remove(log);
  EXPECT_FALSE(event.HasListeners());
  event.Invoke(3);  // raising with no listeners does nothing
  EXPECT_EQ(calls, (std::vector<int>{2}));
}

TEST_F(EventTest, RemovedDuringARaiseIsSkipped) {
  engine::Delegate<int> second = [&](int v) { calls.push_back(v); };
  engine::Delegate<int> first = [&](int) { event.Remove(second); };
  event.Add(first);
  event.Add(second);
  event.Invoke(1);
  EXPECT_TRUE(calls.empty());
}

TEST_F(EventTest, SlotHoldsOneReplaceableHandler) {
  engine::Slot<int> slot;
  slot.Invoke(1);  // nothing set: nothing happens
  slot.Set([&](int v) { calls.push_back(v); });
  slot.Set([&](int v) { calls.push_back(-v); });
  slot.Invoke(4);
  EXPECT_EQ(calls, (std::vector<int>{-4}));
  slot.Clear();
  EXPECT_FALSE(slot.IsSet());
}

int freeCalls = 0;
void CountFree(int v) {
  freeCalls += v;
}

TEST_F(EventTest, AddTakesAnyCallableWithTheEventsArguments) {
  Listener* a = MakeListener(1);
  auto* d = Make("derived")->AddComponent<DerivedListener>();
  d->out = &calls;
  d->id = 2;
  freeCalls = 0;
  event.Add(a, &Listener::OnLong);          // const member, convertible parameter
  event.Add(a, &Listener::OnValueCounted);  // result dropped
  event.Add(d, &Listener::OnValue);         // inherited member on a derived owner
  event.Add(&CountFree);
  event.Add([&](long v) { calls.push_back(static_cast<int>(v) * 7); });
  event.Add(a, [&](int v) { calls.push_back(v + 50); });  // owned by a
  event.Invoke(3);
  EXPECT_EQ(calls, (std::vector<int>{1003, -3, 203, 21, 53}));
  EXPECT_EQ(freeCalls, 3);

  // Bound members are removed by the same pair; an owned callable goes with its owner.
  event.Remove(a, &Listener::OnLong);
  event.Remove(d, &Listener::OnValue);
  world().DestroyImmediate(&a->gameObject());
  calls.clear();
  event.Invoke(1);
  EXPECT_EQ(calls, (std::vector<int>{7}));
  EXPECT_EQ(freeCalls, 4);
}

// Reserved room is kept by Clear and Remove, so an event refilled after a reset reuses it.
TEST_F(EventTest, ReservedRoomSurvivesClearAndRemove) {
  event.Reserve(3);
  const size_t room = event.Capacity();
  ASSERT_GE(room, 3u);
  Listener* l = MakeListener(1);
  for (int round = 0; round < 3; ++round) {
    event.Add(l, &Listener::OnValue);
    event.Add(l, &Listener::OnNegated);
    event.Add([&](int v) { calls.push_back(v); });
    event.Remove(l, &Listener::OnNegated);
    event.Clear();
  }
  event.Add(l, &Listener::OnValue);
  event.Invoke(2);
  EXPECT_EQ(calls, (std::vector<int>{102}));
  EXPECT_EQ(event.Capacity(), room);
}

TEST_F(EventTest, CopiedEventsCarryNoListeners) {
  event.Add([&](int v) { calls.push_back(v); });
  engine::Event<int> copy = event;
  copy.Invoke(1);
  EXPECT_TRUE(calls.empty());
}

}  // namespace
