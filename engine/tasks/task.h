#pragma once
// Tasks across frames: C++20 coroutines owned by a component.
//
//   engine::Task Blink() {
//     co_await engine::WaitForSeconds(0.5f);   // scaled game time; ≤ 0 resumes next frame
//     co_await engine::NextFrame();
//     co_await engine::WaitForEndOfFrame();
//     co_await OtherTask();                    // runs nested, to its end
//   }
//   handle_ = StartTask(Blink(), "blink");     // runs to the first wait inside the call
//
// No awaiter resumes another coroutine itself: a nested task that starts or ends hands its
// record's leaf to the next coroutine and suspends, and the scheduler resumes the leaf until the
// task waits or ends. Loops of nested tasks and deep nesting take no stack, and no call has to
// be a tail call (the web build has none).
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <utility>

namespace engine {

struct TaskRecord;

class [[nodiscard]] Task {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  /// Hands the record back to the awaiting parent, if any.
  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    void await_suspend(Handle h) noexcept;
    void await_resume() noexcept {}
  };

  struct promise_type {
    TaskRecord* record = nullptr;  // the scheduler's record of the outermost task
    std::coroutine_handle<> continuation;
    Task get_return_object() { return Task(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
    // Frames come from a pool of finished frames of the same size (see scheduler.cpp).
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;
  };

  /// Makes the child the record's leaf, so that the scheduler runs it next.
  struct NestedAwaiter {
    Handle child;
    bool await_ready() { return !child || child.done(); }
    void await_suspend(Handle parent);
    void await_resume() {}
  };

  Task() = default;
  explicit Task(Handle h) : h_(h) {}
  Task(Task&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Task& operator=(Task&& o) noexcept {
    if (this != &o) {
      Reset();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() { Reset(); }

  explicit operator bool() const { return static_cast<bool>(h_); }
  NestedAwaiter operator co_await() && { return {h_}; }
  Handle Release() { return std::exchange(h_, {}); }

 private:
  void Reset() {
    if (h_) h_.destroy();
    h_ = {};
  }
  Handle h_;
};

/// Identifies one started task. Tests false once the task has ended (also when it ended inside
/// the call that started it) or was stopped, and for a default-made handle; it stays false when
/// its World is gone. Copies are cheap and all see the same task. Main thread only.
struct TaskHandle {
  uint32_t slot = 0;  // place in the live-task table, 0 for none
  uint64_t id = 0;    // unique per started task, never reused
  explicit operator bool() const;
  bool operator==(const TaskHandle&) const = default;
};

enum class TaskWait : uint8_t { None, Frame, Seconds, EndOfFrame };

namespace detail {
void Park(Task::Handle h, TaskWait wait, float seconds);
}

/// Resumes in the next frame's task phase.
struct NextFrame {
  bool await_ready() { return false; }
  void await_suspend(Task::Handle h) { detail::Park(h, TaskWait::Frame, 0); }
  void await_resume() {}
};

/// Resumes once `seconds` of scaled game time have passed; ≤ 0 resumes next frame.
struct WaitForSeconds {
  float seconds;
  explicit WaitForSeconds(float s) : seconds(s) {}
  bool await_ready() { return false; }
  void await_suspend(Task::Handle h) { detail::Park(h, TaskWait::Seconds, seconds); }
  void await_resume() {}
};

/// Resumes at the end of this frame, after rendering.
struct WaitForEndOfFrame {
  bool await_ready() { return false; }
  void await_suspend(Task::Handle h) { detail::Park(h, TaskWait::EndOfFrame, 0); }
  void await_resume() {}
};

}  // namespace engine
