#include "engine/core/delayed_calls.h"

#include <utility>

#include "engine/core/component.h"
#include "engine/core/type_info.h"

namespace engine {

// Due times count as reached within this, so that summed frame times such as 25 × 0.02
// reach 0.5.
static constexpr double kTimeEpsilon = 1e-6;

void DelayedCalls::Schedule(Component& component, const OperationInfo& operation, double due,
                            uint64_t frame) {
  calls_.push_back({&component, &operation, due, frame});
}

void DelayedCalls::Cancel(const Component& component, std::string_view operation) {
  for (auto& call : calls_)
    if (call.component.Get() == &component &&
        (operation.empty() || (call.operation && call.operation->name == operation)))
      call.operation = nullptr;
}

void DelayedCalls::RunDue(double time, uint64_t frame) {
  // Calls scheduled by these calls land past `n` and wait for a later frame.
  const size_t n = calls_.size();
  for (size_t i = 0; i < n; ++i) {
    if (!calls_[i].operation) continue;
    Component* c = calls_[i].component.Get();
    if (!c) {
      calls_[i].operation = nullptr;
      continue;
    }
    if (calls_[i].frame >= frame || time + kTimeEpsilon < calls_[i].due) continue;
    const OperationInfo* op = std::exchange(calls_[i].operation, nullptr);
    op->call(*c, OpArg{});
  }
  std::erase_if(calls_, [](const Call& call) { return call.operation == nullptr; });
}

void DelayedCalls::AtEndOfFrame(std::function<void()> action) {
  endOfFrame_.push_back(std::move(action));
}

void DelayedCalls::RunEndOfFrame() {
  running_.swap(endOfFrame_);
  for (auto& action : running_)
    action();
  running_.clear();
}

}  // namespace engine
