#pragma once
// The per-frame call lists: components that override Update, LateUpdate or FixedUpdate join
// the matching lists at their Start and leave them at destruction. Lists run in execution
// order, then creation order. Leaving during a run leaves a hole (the component remembers its
// place, so leaving costs nothing per entry); holes close and joiners are sorted in before the
// next run. Components that joined during a run are called from the next run on.
//
// Beside each list a byte per entry says whether it is to be called (its OnEnable ran and it is
// not frame-idle, see Component::SetFrameIdle), so a run touches only the components it calls:
// disabled and idle ones cost a byte.
#include <cstdint>
#include <vector>

namespace engine {

class Component;

class FrameLists {
 public:
  enum Kind { kUpdate, kLateUpdate, kFixedUpdate, kCount };

  /// Adds `c` to the lists its type's hooks call for.
  void Join(Component& c);
  void Leave(Component& c);
  /// Takes over a change of `c`'s enabled state or frame idleness.
  void Refresh(const Component& c);
  /// Calls the hook of every enabled component of the list.
  void Run(Kind kind);
  /// Closes holes and sorts joiners in; does nothing while a list runs.
  void Tidy();
  bool running() const { return running_ > 0; }

 private:
  void Add(Kind kind, Component& c);
  static bool Called(const Component& c);

  std::vector<Component*> lists_[kCount];
  std::vector<uint8_t> called_[kCount];  // per entry: Called() as last refreshed
  bool unsorted_ = false;
  bool hasHoles_ = false;
  int running_ = 0;
};

/// Lower execution order first, then earlier creation.
bool RunsBefore(const Component& a, const Component& b);

}  // namespace engine
