#pragma once
// The World's task scheduler. Components start and stop their tasks through Component's API;
// the World resumes them in its frame phases.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/tasks/task.h"

namespace engine {

class Component;

class TaskScheduler;

struct TaskRecord {
  TaskScheduler* scheduler = nullptr;
  uint64_t id = 0;    // 0 once finished
  uint32_t slot = 0;  // place in the live-task table while handles may test true
  Ref<Component> owner;
  std::string name;
  Task::Handle root;
  std::coroutine_handle<> leaf;  // the innermost coroutine, resumed on wake-up
  TaskWait wait = TaskWait::None;
  double resumeAt = 0;       // game time, for Seconds
  uint64_t parkedFrame = 0;  // frame in which the task parked
  uint64_t parkedPass = 0;   // end-of-frame pass in which it parked
  bool running = false;
  bool stopRequested = false;
};

class TaskScheduler {
 public:
  TaskScheduler() = default;
  ~TaskScheduler();
  TaskScheduler(const TaskScheduler&) = delete;
  TaskScheduler& operator=(const TaskScheduler&) = delete;

  TaskHandle Start(Component& owner, Task task, std::string_view name);
  void Stop(TaskHandle handle);
  void StopNamed(const Component& owner, std::string_view name);
  void StopAll(const Component& owner);
  /// Stops tasks whose owner is gone or whose owner's object is inactive.
  void StopInactiveOwners();
  bool IsRunning(TaskHandle handle) const;
  size_t Count() const;

  /// The frame count and game time that waits are measured against.
  void SetClock(uint64_t frame, double time) {
    frame_ = frame;
    time_ = time;
  }

  /// Frame phase: resumes tasks waiting one frame or whose seconds have passed.
  void ResumeFrameWaits();
  /// End-of-frame phase.
  void ResumeEndOfFrame();

  // Called from awaiters while a task of this scheduler runs.
  void Park(TaskRecord& record, std::coroutine_handle<> leaf, TaskWait wait, float seconds);

 private:
  void Resume(TaskRecord& record);
  void Finish(TaskRecord& record);
  void Compact();
  TaskRecord* FindRecord(TaskHandle handle) const;
  static bool Live(const TaskRecord& r) { return r.id != 0 && !r.stopRequested; }

  std::vector<std::unique_ptr<TaskRecord>> records_;
  std::vector<std::unique_ptr<TaskRecord>> spare_;  // finished records, reused without allocation
  uint64_t frame_ = 0;
  double time_ = 0;
  uint64_t endOfFramePass_ = 0;
  int iterating_ = 0;
  bool dirty_ = false;
};

}  // namespace engine
