// Costs of the engine core's per-frame machinery.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/event.h"
#include "engine/core/type_info.h"
#include "engine/core/world.h"
#include "engine/log/log.h"

namespace {

class Spinner : public engine::Component {
  BH_OBJECT(Spinner, engine::Component)
  float angle = 0;
  // Kept to one addition, so the measured frame is mostly the cost of reaching 10,000 components.
  void Update() override { angle += engine::Time::deltaTime(); }
};
BH_REFLECT(Spinner) {
  return engine::TypeBuilder<Spinner>("BenchSpinner").Build();
}

class Waiter : public engine::Component {
  BH_OBJECT(Waiter, engine::Component)
  int64_t resumes = 0;
  engine::Task Loop() {
    for (;;) {
      // Suspends before counting, so each resume adds one and the endless loop never holds up a
      // frame.
      co_await engine::NextFrame();
      ++resumes;
    }
  }
};
BH_REFLECT(Waiter) {
  return engine::TypeBuilder<Waiter>("BenchWaiter").Build();
}

void BM_FrameWith10kUpdatingComponents(benchmark::State& state) {
  engine::log::SetConsoleEnabled(false);
  auto world = std::make_unique<engine::World>();
  world->time().fixedDeltaTime = 0;  // updates only
  for (int i = 0; i < 10000; ++i)
    world->CreateGameObject("s")->AddComponent<Spinner>();
  // One untimed frame first, so work done only on the first frame stays out of the measurement.
  world->Step(0.016f);
  for (auto _ : state)
    world->Step(0.016f);
  // Makes the reported rate per component: 100 iterations count as 1,000,000 updates.
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_FrameWith10kUpdatingComponents)->Unit(benchmark::kMicrosecond);

// One frame whose only work is one task's wait and resume.
void BM_TaskWaitAndResume(benchmark::State& state) {
  engine::log::SetConsoleEnabled(false);
  auto world = std::make_unique<engine::World>();
  world->time().fixedDeltaTime = 0;
  auto* w = world->CreateGameObject("w")->AddComponent<Waiter>();
  // Waiter does not start Loop itself; without this call the benchmark would time an idle
  // component.
  w->StartTask(w->Loop());
  world->Step(0.016f);
  for (auto _ : state)
    world->Step(0.016f);
  benchmark::DoNotOptimize(w->resumes);
}
BENCHMARK(BM_TaskWaitAndResume);

// The same empty frame without a task, to separate the frame's fixed cost.
void BM_EmptyFrame(benchmark::State& state) {
  engine::log::SetConsoleEnabled(false);
  auto world = std::make_unique<engine::World>();
  world->time().fixedDeltaTime = 0;
  // Same object and component as in BM_TaskWaitAndResume, but Loop is not started, so the
  // difference between the two results is the task's share.
  world->CreateGameObject("w")->AddComponent<Waiter>();
  for (auto _ : state)
    world->Step(0.016f);
}
BENCHMARK(BM_EmptyFrame);

// One iteration is one raise that reaches all ten handlers and adds 10 to sum, so the reported
// time covers ten handler calls, not one.
void BM_EventRaiseWith10Handlers(benchmark::State& state) {
  engine::Event<int> event;
  int sum = 0;
  for (int i = 0; i < 10; ++i)
    event.Add([&sum](int v) { sum += v; });
  for (auto _ : state)
    event.Invoke(1);
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_EventRaiseWith10Handlers);

}  // namespace
