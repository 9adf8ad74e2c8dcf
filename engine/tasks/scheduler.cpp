#include "engine/tasks/scheduler.h"

#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <cassert>

#include "engine/core/component.h"
#include "engine/log/log.h"

namespace engine {

// Seconds waits resume when the clock is within this of the target, so that summed frame times
// such as 25 × 0.02 reach 0.5.
static constexpr double kTimeEpsilon = 1e-6;

void Task::FinalAwaiter::await_suspend(Handle h) noexcept {
  promise_type& p = h.promise();
  if (p.continuation) p.record->leaf = p.continuation;
}

void Task::NestedAwaiter::await_suspend(Handle parent) {
  TaskRecord* record = parent.promise().record;
  assert(record && "a task awaited another without being started by a component");
  child.promise().record = record;
  child.promise().continuation = parent;
  record->leaf = child;
}

namespace {
// Coroutine frames by size class: a finished task's frame is kept for the next task of that
// size, so that starting tasks allocates nothing once as many have run at once. Main thread
// only, like the table of live tasks. A kept frame is poisoned for AddressSanitizer, so a use
// of a finished task's frame is still caught.
constexpr size_t kFrameGrain = 16;
constexpr size_t kPooledFrameMax = 2048;  // larger frames come straight from the heap

class FramePool {
 public:
  static bool Pooled(size_t size) { return size <= kPooledFrameMax; }

  void* Take(size_t size) {
    std::vector<void*>& list = free_[Class(size)];
    if (list.empty()) return ::operator new(Class(size) * kFrameGrain);
    void* p = list.back();
    list.pop_back();
    ASAN_UNPOISON_MEMORY_REGION(p, Class(size) * kFrameGrain);
    return p;
  }
  // The list grows (rarely) only while more frames of its size are alive than ever before.
  void Give(void* p, size_t size) {
    ASAN_POISON_MEMORY_REGION(p, Class(size) * kFrameGrain);
    free_[Class(size)].push_back(p);
  }

 private:
  static size_t Class(size_t size) { return (size + kFrameGrain - 1) / kFrameGrain; }
  std::vector<void*> free_[kPooledFrameMax / kFrameGrain + 1];
};

// Never freed, so that tasks ended during static destruction still find it.
FramePool& Frames() {
  static FramePool* pool = new FramePool;
  return *pool;
}
}  // namespace

void* Task::promise_type::operator new(std::size_t size) {
  return FramePool::Pooled(size) ? Frames().Take(size) : ::operator new(size);
}

void Task::promise_type::operator delete(void* p, std::size_t size) noexcept {
  if (FramePool::Pooled(size))
    Frames().Give(p, size);
  else
    ::operator delete(p);
}

void Task::promise_type::unhandled_exception() {
  log::Error("tasks: a task ended with an exception");
  std::terminate();
}

namespace {
// Live tasks of every scheduler, by slot. A handle tests true while its slot still holds its id;
// ids are never reused, so a handle of a finished task, or of a World that is gone, reads false.
// Freed slots are reused, so the table only grows to the most tasks alive at once.
struct TaskSlot {
  uint64_t id = 0;
  TaskRecord* record = nullptr;
};
struct TaskSlots {
  std::vector<TaskSlot> slots = std::vector<TaskSlot>(1);  // slot 0 stands for "none"
  std::vector<uint32_t> free;
  uint64_t nextId = 1;
};
// Never freed, so that a World torn down during static destruction still finds it.
TaskSlots& Table() {
  static TaskSlots* table = new TaskSlots;
  return *table;
}

void TakeSlot(TaskRecord& record) {
  TaskSlots& t = Table();
  record.id = t.nextId++;
  if (t.free.empty()) {
    record.slot = static_cast<uint32_t>(t.slots.size());
    t.slots.emplace_back();
    // Every slot can be free at once: releasing one never allocates.
    if (t.free.capacity() < t.slots.capacity()) t.free.reserve(t.slots.capacity());
  } else {
    record.slot = t.free.back();
    t.free.pop_back();
  }
  t.slots[record.slot] = {record.id, &record};
}

void ReleaseSlot(TaskRecord& record) {
  if (record.slot == 0) return;
  TaskSlots& t = Table();
  t.slots[record.slot] = {};
  t.free.push_back(record.slot);
  record.slot = 0;
}

TaskRecord* LiveRecord(TaskHandle h) {
  const TaskSlots& t = Table();
  if (h.slot == 0 || h.slot >= t.slots.size() || t.slots[h.slot].id != h.id) return nullptr;
  return t.slots[h.slot].record;
}
}  // namespace

TaskHandle::operator bool() const {
  return LiveRecord(*this) != nullptr;
}

namespace detail {
void Park(Task::Handle h, TaskWait wait, float seconds) {
  TaskRecord* record = h.promise().record;
  assert(record && "a task waited without being started by a component");
  record->scheduler->Park(*record, h, wait, seconds);
}
}  // namespace detail

TaskScheduler::~TaskScheduler() {
  for (auto& r : records_) {
    ReleaseSlot(*r);
    if (r->root) r->root.destroy();
  }
}

TaskHandle TaskScheduler::Start(Component& owner, Task task, std::string_view name) {
  if (!task) return {};
  std::unique_ptr<TaskRecord> rec;
  if (!spare_.empty()) {
    rec = std::move(spare_.back());
    spare_.pop_back();
    *rec = TaskRecord{};
  } else {
    rec = std::make_unique<TaskRecord>();
  }
  rec->scheduler = this;
  TakeSlot(*rec);
  rec->owner = &owner;
  rec->name.assign(name);
  rec->root = task.Release();
  rec->root.promise().record = rec.get();
  rec->leaf = rec->root;
  TaskRecord& r = *rec;
  const TaskHandle handle{r.slot, r.id};
  records_.push_back(std::move(rec));
  Resume(r);
  return handle;
}

void TaskScheduler::Park(TaskRecord& record, std::coroutine_handle<> leaf, TaskWait wait,
                         float seconds) {
  record.leaf = leaf;
  record.parkedFrame = frame_;
  record.parkedPass = endOfFramePass_;
  if (wait == TaskWait::Seconds && seconds <= 0.0f) wait = TaskWait::Frame;
  record.wait = wait;
  record.resumeAt = time_ + seconds;
}

void TaskScheduler::Resume(TaskRecord& record) {
  record.wait = TaskWait::None;
  record.running = true;
  // Each pass runs the leaf until it waits, ends, or starts or ends a nested task (which moves
  // the leaf); the task is done with this turn once it waits, its root ends or it was stopped.
  do {
    record.leaf.resume();
  } while (record.wait == TaskWait::None && !record.root.done() && !record.stopRequested);
  record.running = false;
  if (record.root.done() || record.stopRequested) Finish(record);
}

void TaskScheduler::Finish(TaskRecord& record) {
  if (record.id == 0) return;
  ReleaseSlot(record);  // its handles test false from here on
  if (record.running) {
    record.stopRequested = true;  // destroyed once it suspends
    return;
  }
  Task::Handle root = std::exchange(record.root, {});
  record.id = 0;
  record.owner.Reset();
  dirty_ = true;
  if (root) root.destroy();
  Compact();
}

void TaskScheduler::Compact() {
  if (iterating_ > 0 || !dirty_) return;
  dirty_ = false;
  // Live records move up in order and finished ones go to spare_, in place: a stable
  // partition would take a scratch buffer from the heap on every compaction.
  size_t kept = 0;
  for (size_t i = 0; i < records_.size(); ++i) {
    if (records_[i]->id != 0) {
      if (kept != i) std::swap(records_[kept], records_[i]);
      ++kept;
    }
  }
  if (spare_.capacity() < spare_.size() + (records_.size() - kept))
    spare_.reserve(std::max(records_.capacity(), spare_.size() + (records_.size() - kept)));
  for (size_t i = kept; i < records_.size(); ++i)
    spare_.push_back(std::move(records_[i]));
  records_.resize(kept);
}

TaskRecord* TaskScheduler::FindRecord(TaskHandle handle) const {
  TaskRecord* r = LiveRecord(handle);
  return r && r->scheduler == this ? r : nullptr;
}

void TaskScheduler::Stop(TaskHandle handle) {
  if (TaskRecord* r = FindRecord(handle)) Finish(*r);
}

void TaskScheduler::StopNamed(const Component& owner, std::string_view name) {
  ++iterating_;
  for (size_t i = 0; i < records_.size(); ++i) {
    TaskRecord& r = *records_[i];
    if (Live(r) && r.owner.Get() == &owner && r.name == name) Finish(r);
  }
  --iterating_;
  Compact();
}

void TaskScheduler::StopAll(const Component& owner) {
  ++iterating_;
  for (size_t i = 0; i < records_.size(); ++i) {
    TaskRecord& r = *records_[i];
    if (Live(r) && r.owner.Get() == &owner) Finish(r);
  }
  --iterating_;
  Compact();
}

void TaskScheduler::StopInactiveOwners() {
  ++iterating_;
  for (size_t i = 0; i < records_.size(); ++i) {
    TaskRecord& r = *records_[i];
    if (!Live(r)) continue;
    Component* owner = r.owner.Get();
    if (!owner || !owner->gameObject().activeInHierarchy()) Finish(r);
  }
  --iterating_;
  Compact();
}

bool TaskScheduler::IsRunning(TaskHandle handle) const {
  return FindRecord(handle) != nullptr;
}

size_t TaskScheduler::Count() const {
  return static_cast<size_t>(
      std::count_if(records_.begin(), records_.end(), [](const auto& r) { return Live(*r); }));
}

void TaskScheduler::ResumeFrameWaits() {
  ++iterating_;
  const size_t n = records_.size();
  for (size_t i = 0; i < n; ++i) {
    TaskRecord& r = *records_[i];
    if (r.id == 0 || r.running || r.parkedFrame >= frame_) continue;
    bool due = r.wait == TaskWait::Frame ||
               (r.wait == TaskWait::Seconds && time_ + kTimeEpsilon >= r.resumeAt);
    if (due) Resume(r);
  }
  --iterating_;
  Compact();
}

void TaskScheduler::ResumeEndOfFrame() {
  ++endOfFramePass_;
  ++iterating_;
  const size_t n = records_.size();
  for (size_t i = 0; i < n; ++i) {
    TaskRecord& r = *records_[i];
    if (r.id == 0 || r.running) continue;
    if (r.wait == TaskWait::EndOfFrame && r.parkedPass < endOfFramePass_) Resume(r);
  }
  --iterating_;
  Compact();
}

}  // namespace engine
