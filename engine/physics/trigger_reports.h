#pragma once
// TriggerReports: after each step, which triggers overlap which colliders, and the enter and
// leave calls that follow. Every trigger's broadphase pairs (with solid colliders and other
// triggers, under the pair rules of bullet_parts.h) are tested exactly, sorted by (trigger,
// other) registration order, diffed against the previous step, and the leaves, then the
// enters, are delivered. A pair of triggers is one pair, keyed by the one registered first.
// Private to the physics module.
//
// The pass count says which trigger pass a movement belongs to: colliders and bodies note it
// (movedAt) when they move or change shape, so that pairs where neither side moved since the
// last pass keep its result without a new exact test.
#include <cstdint>
#include <vector>

#include "engine/core/object.h"
#include "engine/physics/physics_state.h"

namespace engine {

class BulletWorld;
class Collider;
class Component;
class LayerMatrix;

class TriggerReports {
 public:
  /// A trigger overlapping a solid collider or a later-registered trigger (registration
  /// orders, and the colliders).
  struct Pair {
    uint64_t trigger = 0, other = 0;
    Ref<Collider> triggerRef, otherRef;
  };

  TriggerReports(BulletWorld& bullet, const LayerMatrix& layers)
      : bullet_(bullet), layers_(layers) {}

  /// The current pass; movement noted with it is seen by the next Compute.
  uint64_t pass() const { return pass_; }
  const uint64_t& passCounter() const { return pass_; }

  /// Overlaps of `triggers` after a step, diffed with the last ones; starts the next pass.
  /// `triggers` are those with broadphase pairs, in any order: the others overlap nothing. Reuses
  /// its buffers: a steady step does not allocate.
  void Compute(const std::vector<ColliderBody*>& triggers);
  /// Sends the leaves, then the enters, of the last Compute. Calls may switch colliders on and
  /// off or destroy objects; a pair whose collider went off meanwhile is skipped.
  void Deliver();

 private:
  bool WasOverlapping(uint64_t trigger, uint64_t other) const;
  void Deliver(const Pair& pair, bool enter);
  bool PairAlive(const Pair& pair) const;

  BulletWorld& bullet_;
  const LayerMatrix& layers_;
  // Pairs of the previous and the current step, sorted; reused buffers.
  std::vector<Pair> previous_, current_, enters_, exits_;
  std::vector<Ref<Component>> receivers_;
  uint64_t pass_ = 1;
};

}  // namespace engine
