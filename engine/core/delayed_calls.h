#pragma once
// Work put off to later in the frame loop: a component's reflected operation called by name
// after some seconds (Component::Invoke), and actions run at the very end of the frame.
// A delayed call never runs in the frame it was made in, and is dropped when its component
// is destroyed.
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "engine/core/object.h"

namespace engine {

class Component;
struct OperationInfo;

class DelayedCalls {
 public:
  /// Calls `operation` on `component` once game time reaches `due`, after frame `frame`.
  void Schedule(Component& component, const OperationInfo& operation, double due, uint64_t frame);
  /// Drops the component's pending calls of `operation` (all of them when empty).
  void Cancel(const Component& component, std::string_view operation);
  /// Runs the calls that are due at game time `time` in frame `frame`.
  void RunDue(double time, uint64_t frame);

  void AtEndOfFrame(std::function<void()> action);
  /// Runs the end-of-frame actions queued so far; those they queue wait for the next frame.
  void RunEndOfFrame();

 private:
  struct Call {
    Ref<Component> component;
    const OperationInfo* operation;  // null once run or cancelled
    double due;
    uint64_t frame;
  };
  std::vector<Call> calls_;
  std::vector<std::function<void()>> endOfFrame_;
  std::vector<std::function<void()>> running_;
};

}  // namespace engine
