/*
 * Calls Update, LateUpdate and FixedUpdate on the components whose types have them. Each kind has
 * a list of pointers and a list of flags of equal length, and a component remembers its position
 * in both. Join appends, Leave blanks an entry, and Tidy closes gaps and sorts, but only while no
 * Run is in progress, so positions hold during a run.
 */
#include "engine/core/frame_lists.h"

#include <algorithm>
#include <cstring>

#include "engine/core/component.h"
#include "engine/core/type_info.h"

namespace engine {

// Lower executionOrder goes first: -5 runs before 0. Between equals the smaller sequence_ wins.
bool RunsBefore(const Component& a, const Component& b) {
  const int oa = a.Type().executionOrder, ob = b.Type().executionOrder;
  return oa != ob ? oa < ob : a.sequence_ < b.sequence_;
}

void FrameLists::Join(Component& c) {
  const TypeInfo& type = c.Type();
  if (type.hasUpdate) Add(kUpdate, c);
  if (type.hasLateUpdate) Add(kLateUpdate, c);
  if (type.hasFixedUpdate) Add(kFixedUpdate, c);
  c.inLists_ = type.hasUpdate || type.hasLateUpdate || type.hasFixedUpdate;
  unsorted_ = unsorted_ || c.inLists_;
}

bool FrameLists::Called(const Component& c) {
  return c.enableCalled_ && !c.frameIdle_;
}

void FrameLists::Add(Kind kind, Component& c) {
  c.listIndex_[kind] = static_cast<uint32_t>(lists_[kind].size());
  lists_[kind].push_back(&c);
  // Must be exactly 0 or 1, because Run searches these bytes for the value 1.
  called_[kind].push_back(Called(c));
}

void FrameLists::Refresh(const Component& c) {
  if (!c.inLists_) return;
  for (int kind = 0; kind < kCount; ++kind) {
    const uint32_t i = c.listIndex_[kind];
    // A component joins only the lists its type asks for, so its index for another kind may be out
    // of range or belong to someone else.
    if (i < lists_[kind].size() && lists_[kind][i] == &c) called_[kind][i] = Called(c);
  }
}

void FrameLists::Leave(Component& c) {
  if (!c.inLists_) return;
  for (int kind = 0; kind < kCount; ++kind) {
    auto& list = lists_[kind];
    const uint32_t i = c.listIndex_[kind];
    if (i < list.size() && list[i] == &c) {
      // Blanked, not erased: erasing would shift later entries under a Run in progress. The zero
      // flag makes Run pass over the hole.
      list[i] = nullptr;
      called_[kind][i] = 0;
    }
  }
  hasHoles_ = true;
  c.inLists_ = false;
}

void FrameLists::Tidy() {
  if (running_ > 0) return;
  const bool changed = hasHoles_ || unsorted_;
  // Holes go before the sort, whose comparison dereferences both pointers.
  if (hasHoles_) {
    for (auto& list : lists_)
      std::erase(list, nullptr);
    hasHoles_ = false;
  }
  if (unsorted_) {
    for (auto& list : lists_)
      std::stable_sort(list.begin(), list.end(),
                       [](Component* a, Component* b) { return RunsBefore(*a, *b); });
    unsorted_ = false;
  }
  // Entries may have moved, so positions and flags are rebuilt from the components themselves.
  if (changed)
    for (int kind = 0; kind < kCount; ++kind) {
      called_[kind].resize(lists_[kind].size());
      for (size_t i = 0; i < lists_[kind].size(); ++i) {
        Component& c = *lists_[kind][i];
        c.listIndex_[kind] = static_cast<uint32_t>(i);
        called_[kind][i] = Called(c);
      }
    }
}

void FrameLists::Run(Kind kind) {
  Tidy();
  // A count, so Tidy stays off until the outermost of nested runs has ended.
  ++running_;
  std::vector<Component*>& list = lists_[kind];
  const std::vector<uint8_t>& called = called_[kind];
  // Fixed at the start: components that join during the run are first called in the next one.
  const size_t n = list.size();
  for (size_t i = 0; i < n; ++i) {
    if (!called[i]) {
      // Runs of idle entries (and holes) are skipped a vector register at a time. The flags
      // are read afresh after every call: a call may add entries.
      const void* next = std::memchr(called.data() + i, 1, n - i);
      if (!next) break;
      // With flags 0, 0, 0, 1 and i at 0, this jumps straight to 3.
      i = static_cast<size_t>(static_cast<const uint8_t*>(next) - called.data());
    }
    Component* c = list[i];
    switch (kind) {
      case kUpdate:
        c->Update();
        break;
      case kLateUpdate:
        c->LateUpdate();
        break;
      case kFixedUpdate:
        c->FixedUpdate();
        break;
      default:
        break;
    }
  }
  --running_;
}

}  // namespace engine
