#pragma once
// The per-frame call lists: components that override Update, LateUpdate or FixedUpdate join
// the matching lists at their Start and leave them at destruction. Lists run in execution
// order, then creation order. Leaving during a run leaves a hole (the component remembers its
// place, so leaving costs nothing per entry); holes close and joiners are sorted in before the
// next run. Components that joined during a run are called from the next run on.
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
  /// Calls the hook of every enabled component of the list.
  void Run(Kind kind);
  /// Closes holes and sorts joiners in; does nothing while a list runs.
  void Tidy();
  bool running() const { return running_ > 0; }

 private:
  void Add(Kind kind, Component& c);

  std::vector<Component*> lists_[kCount];
  bool unsorted_ = false;
  bool hasHoles_ = false;
  int running_ = 0;
};

/// Lower execution order first, then earlier creation.
bool RunsBefore(const Component& a, const Component& b);

}  // namespace engine
