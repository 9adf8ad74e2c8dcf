// Trigger reports: after each step the overlaps of every trigger with the solid colliders and
// triggers the broadphase pairs it with are tested exactly, sorted by (trigger, other)
// registration order, diffed against the previous step, and the leaves, then the enters, are
// delivered. A pair of triggers is one pair, keyed by the one registered first.
#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/physics/bullet_parts.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_state.h"
#include "engine/physics/physics_system.h"

namespace engine {

namespace {
bool Less(const PhysicsSystem::Pair& a, const PhysicsSystem::Pair& b) {
  return a.trigger != b.trigger ? a.trigger < b.trigger : a.other < b.other;
}
}  // namespace

bool PhysicsSystem::WasOverlapping(uint64_t trigger, uint64_t other) const {
  Pair key;
  key.trigger = trigger;
  key.other = other;
  return std::binary_search(previous_.begin(), previous_.end(), key, Less);
}

void PhysicsSystem::ComputeOverlaps() {
  current_.clear();
  const btDispatcherInfo& info = world_->getDispatchInfo();
  for (ColliderBody* t : triggers_) {
    if (!t) continue;
    auto& ghost = static_cast<btGhostObject&>(*t->object);
    const btTransform& at = ghost.getWorldTransform();
    const bool triggerStill = t->movedAt != epoch_;
    btVector3 tmin, tmax;
    t->shape->getAabb(at, tmin, tmax);
    auto add = [&](const ColliderBody& other) {
      current_.push_back(
          {t->order, other.order, Ref<Collider>(t->component), Ref<Collider>(other.component)});
    };
    // A pair that overlapped after the last step and where neither side moved since still
    // does: resting items need no new test every step.
    auto test = [&](const btCollisionObject* o, const ColliderBody& c, const btTransform& cAt,
                    bool still) {
      if (still && WasOverlapping(t->order, c.order)) {
        add(c);
      } else if (ShapesOverlap(*dispatcher_, info, *t, at, o, c, cAt)) {
        add(c);
      }
    };
    for (int i = 0; i < ghost.getNumOverlappingObjects(); ++i) {
      const btCollisionObject* o = ghost.getOverlappingObject(i);
      const ProxyInfo* oi = InfoOf(o);
      if (!oi) continue;
      if (oi->kind == ProxyKind::kStatic) {
        if (!t->attached) continue;  // static meets static: never reported
        const ColliderBody& c = *oi->collider;
        if (!LayersCollide(t->key.layer, c.key.layer)) continue;
        test(o, c, o->getWorldTransform(), triggerStill && c.movedAt != epoch_);
      } else if (oi->kind == ProxyKind::kTrigger) {
        const ColliderBody& c = *oi->collider;
        // Both ghosts list the pair: it is taken from the one registered first.
        if (c.order < t->order || c.attached == t->attached) continue;
        if (!LayersCollide(t->key.layer, c.key.layer)) continue;
        test(o, c, o->getWorldTransform(), triggerStill && c.movedAt != epoch_);
      } else if (oi->kind == ProxyKind::kBody) {
        const RigidbodyState& s = *oi->body;
        if (&s == t->attached) continue;
        const btTransform& frame = o->getWorldTransform();
        const bool bodyStill = triggerStill && s.movedAt != epoch_;
        for (const ColliderBody* c : s.solids) {
          if (!LayersCollide(t->key.layer, c->key.layer)) continue;
          const btTransform placement = frame * c->local;
          btVector3 cmin, cmax;
          c->shape->getAabb(placement, cmin, cmax);
          if (!TestAabbAgainstAabb2(tmin, tmax, cmin, cmax)) continue;
          test(o, *c, placement, bodyStill);
        }
      }
    }
  }
  std::sort(current_.begin(), current_.end(), Less);

  // Diff against the previous step: both lists are sorted by (trigger, other).
  enters_.clear();
  exits_.clear();
  size_t i = 0, j = 0;
  while (i < previous_.size() || j < current_.size()) {
    if (j == current_.size() || (i < previous_.size() && Less(previous_[i], current_[j]))) {
      exits_.push_back(previous_[i++]);
    } else if (i == previous_.size() || Less(current_[j], previous_[i])) {
      enters_.push_back(current_[j++]);
    } else {
      ++i;
      ++j;
    }
  }
  previous_.swap(current_);
  ++epoch_;  // movement from here on is movement since this test
}

bool PhysicsSystem::PairAlive(const Pair& p) const {
  const Collider* t = p.triggerRef.Get();
  const Collider* o = p.otherRef.Get();
  return t && o && t->body && t->body->order == p.trigger && o->body && o->body->order == p.other;
}

void PhysicsSystem::Deliver(const Pair& p, bool enter) {
  // The trigger's object first, then the other collider's; a side whose collider went off in
  // an earlier call is not told.
  for (int side = 0; side < 2; ++side) {
    if (!PairAlive(p)) return;
    const Ref<Collider>& self = side == 0 ? p.triggerRef : p.otherRef;
    const Ref<Collider>& other = side == 0 ? p.otherRef : p.triggerRef;
    receivers_.clear();
    for (const auto& c : self->gameObject().components())
      receivers_.emplace_back(c.get());
    for (const Ref<Component>& r : receivers_) {
      Component* c = r.Get();
      if (!c) continue;
      if (!PairAlive(p)) return;
      Collider* o = other.Get();
      if (enter) {
        c->OnTriggerEnter(*o);
      } else {
        c->OnTriggerExit(*o);
      }
    }
  }
}

void PhysicsSystem::DeliverReports() {
  // Calls may switch colliders on and off; the lists below are not touched by that.
  for (const Pair& p : exits_)
    Deliver(p, false);
  for (const Pair& p : enters_)
    Deliver(p, true);
}

}  // namespace engine
