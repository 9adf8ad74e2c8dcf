#include "engine/physics/trigger_reports.h"

#include <algorithm>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/physics/bullet_parts.h"
#include "engine/physics/bullet_world.h"
#include "engine/physics/collider.h"
#include "engine/physics/layer_matrix.h"

namespace engine {

namespace {
bool Less(const TriggerReports::Pair& a, const TriggerReports::Pair& b) {
  return a.trigger != b.trigger ? a.trigger < b.trigger : a.other < b.other;
}
}  // namespace

bool TriggerReports::WasOverlapping(uint64_t trigger, uint64_t other) const {
  Pair key;
  key.trigger = trigger;
  key.other = other;
  return std::binary_search(previous_.begin(), previous_.end(), key, Less);
}

void TriggerReports::Compute(const std::vector<ColliderBody*>& triggers) {
  current_.clear();
  const btDispatcherInfo& info = bullet_.world().getDispatchInfo();
  btCollisionDispatcher& dispatcher = bullet_.dispatcher();
  for (ColliderBody* t : triggers) {
    auto& ghost = static_cast<btGhostObject&>(*t->object);
    const btTransform& at = ghost.getWorldTransform();
    const bool triggerStill = t->movedAt != pass_;
    // The broadphase pairs objects by bounds it may hold wider than the shapes (moving triggers
    // and kinematic bodies): the shapes' own bounds are compared before the exact test. The
    // trigger's are found on first need.
    btVector3 tmin, tmax;
    bool haveBounds = false;
    auto boundsMeet = [&](const btCollisionShape& shape, const btTransform& shapeAt) {
      if (!haveBounds) {
        t->shape->getAabb(at, tmin, tmax);
        haveBounds = true;
      }
      btVector3 cmin, cmax;
      shape.getAabb(shapeAt, cmin, cmax);
      return TestAabbAgainstAabb2(tmin, tmax, cmin, cmax);
    };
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
      } else if (ShapesOverlap(dispatcher, info, *t, at, o, c, cAt)) {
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
        if (!layers_.Collide(t->key.layer, c.key.layer)) continue;
        if (!boundsMeet(*c.shape, o->getWorldTransform())) continue;
        test(o, c, o->getWorldTransform(), triggerStill && c.movedAt != pass_);
      } else if (oi->kind == ProxyKind::kTrigger) {
        const ColliderBody& c = *oi->collider;
        // Both ghosts list the pair: it is taken from the one registered first.
        if (c.order < t->order || c.attached == t->attached) continue;
        if (!layers_.Collide(t->key.layer, c.key.layer)) continue;
        if (!boundsMeet(*c.shape, o->getWorldTransform())) continue;
        test(o, c, o->getWorldTransform(), triggerStill && c.movedAt != pass_);
      } else if (oi->kind == ProxyKind::kBody) {
        const RigidbodyState& s = *oi->body;
        if (&s == t->attached) continue;
        const btTransform& frame = o->getWorldTransform();
        const bool bodyStill = triggerStill && s.movedAt != pass_;
        for (const ColliderBody* c : s.solids) {
          if (!layers_.Collide(t->key.layer, c->key.layer)) continue;
          const btTransform placement = frame * c->local;
          if (!boundsMeet(*c->shape, placement)) continue;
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
  ++pass_;  // movement from here on is movement since this test
}

bool TriggerReports::PairAlive(const Pair& p) const {
  const Collider* t = p.triggerRef.Get();
  const Collider* o = p.otherRef.Get();
  return t && o && t->body && t->body->order == p.trigger && o->body && o->body->order == p.other;
}

void TriggerReports::Deliver(const Pair& p, bool enter) {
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

void TriggerReports::Deliver() {
  // Calls may switch colliders on and off; the lists below are not touched by that.
  for (const Pair& p : exits_)
    Deliver(p, false);
  for (const Pair& p : enters_)
    Deliver(p, true);
}

}  // namespace engine
