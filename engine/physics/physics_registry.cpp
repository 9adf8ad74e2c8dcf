/*
 * Keeps track of which body each collider belongs to and which Transforms changed since the last
 * sync. Registering a component creates its state, finds the nearest Rigidbody at or above it and
 * has the builder make or rebuild the Bullet objects; unregistering a body hands its colliders to
 * the next body up or lets them stand alone. Transform hooks put the moved items on change lists,
 * which ClearChanged empties. Removed states leave null entries until Compact, so slots stay valid
 * in between. Throughout, a shape has to outlive the Bullet object that uses it.
 */
#include "engine/physics/physics_registry.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/physics/bullet_world.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/collider_shapes.h"
#include "engine/physics/layer_matrix.h"
#include "engine/physics/physics_builder.h"
#include "engine/physics/rigidbody.h"

namespace engine {

namespace {

/// The first registered Rigidbody on `go` or its ancestors, other than `skip`.
RigidbodyState* FindBody(const GameObject* go, const RigidbodyState* skip) {
  // The walk starts at `go` itself, so a body on the same object wins over one above. Rigidbodies
  // without a state are not registered and are passed over.
  for (; go; go = go->ParentObject()) {
    for (const auto& c : go->components())
      if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && rb->state && rb->state != skip)
        return rb->state;
  }
  return nullptr;
}

}  // namespace

// Brings the Transform hook in line with where the collider lives: one with its own object watches
// its Transform, a solid on a body's object relies on the body. Call it after the attachment has
// changed; it does nothing when the answer is the same.
void PhysicsRegistry::Relist(ColliderBody& cb) {
  const bool loose = !cb.onBodyObject();
  if (loose == cb.loose) return;
  cb.loose = loose;
  // Triggers are always loose: only solids move between the two.
  if (loose)
    Hook(cb, *cb.transform);
  else
    Unhook(cb, *cb.transform);
}

// The token is the head of a linked list, because a body and several colliders can share one
// Transform. A body in the middle of writing its own pose back is skipped, so that its own write
// is not taken for an outside move.
void PhysicsRegistry::TransformChanged(void* token) {
  for (auto* w = static_cast<TransformWatcher*>(token); w; w = w->nextOnTransform) {
    if (w->watcherKind == TransformWatcher::Kind::kBody) {
      auto& s = static_cast<RigidbodyState&>(*w);
      if (!s.writingBack) s.registry->MarkChanged(s);
      continue;
    }
    auto& cb = static_cast<ColliderBody&>(*w);
    // The flag lets a collider through once until it is cleared, so repeated moves do not add a
    // trigger to movedTriggers_ again.
    if (cb.placementChanged) continue;
    cb.placementChanged = true;
    cb.registry->MarkChanged(cb);
    if (cb.key.trigger) cb.registry->movedTriggers_.push_back(&cb);
  }
}

// Puts the watcher at the front of the Transform's list, with the old head behind it. The token is
// cast without a check, so only watchers may be stored there.
void PhysicsRegistry::Hook(TransformWatcher& w, Transform& t) {
  w.nextOnTransform = static_cast<TransformWatcher*>(t.changeHookToken());
  t.SetChangeHook(&PhysicsRegistry::TransformChanged, &w);
  // Read at the next sync, which also cleans the Transform's world values so that the next
  // change above it calls the hook.
  if (w.watcherKind == TransformWatcher::Kind::kCollider) {
    static_cast<ColliderBody&>(w).placementChanged = true;
    MarkChanged(static_cast<ColliderBody&>(w));
  } else {
    MarkChanged(static_cast<RigidbodyState&>(w));
  }
}

// Takes the watcher out wherever it is in the list and clears the hook when none remain. Unlisting
// it as well means the change list holds no pointer to a state about to be freed.
void PhysicsRegistry::Unhook(TransformWatcher& w, Transform& t) {
  auto* head = static_cast<TransformWatcher*>(t.changeHookToken());
  if (head == &w) {
    head = w.nextOnTransform;
  } else {
    for (TransformWatcher* o = head; o; o = o->nextOnTransform)
      if (o->nextOnTransform == &w) {
        o->nextOnTransform = w.nextOnTransform;
        break;
      }
  }
  t.SetChangeHook(head ? &PhysicsRegistry::TransformChanged : nullptr, head);
  w.nextOnTransform = nullptr;
  Unlist(w);
}

// changeSlot is both the position in the list and the sign of being listed, so marking twice adds
// one entry.
void PhysicsRegistry::MarkChanged(RigidbodyState& s) {
  if (s.changeSlot != kNoSlot) return;
  s.changeSlot = changedBodies_.size();
  changedBodies_.push_back(&s);
}

void PhysicsRegistry::MarkChanged(ColliderBody& cb) {
  if (!cb.loose) {
    // A solid on its body's object is synced with the body.
    if (cb.attached) MarkChanged(*cb.attached);
    return;
  }
  if (cb.changeSlot != kNoSlot) return;
  cb.changeSlot = changedColliders_.size();
  changedColliders_.push_back(&cb);
}

// The entry is set to null instead of erased, since erasing would shift the others and make their
// stored slots wrong.
void PhysicsRegistry::Unlist(TransformWatcher& w) {
  if (w.changeSlot == kNoSlot) return;
  if (w.watcherKind == TransformWatcher::Kind::kBody)
    changedBodies_[w.changeSlot] = nullptr;
  else
    changedColliders_[w.changeSlot] = nullptr;
  w.changeSlot = kNoSlot;
}

// The slots are reset before the lists are emptied; a state left with an old slot would look
// listed and its later changes would be ignored.
void PhysicsRegistry::ClearChanged() {
  for (RigidbodyState* s : changedBodies_)
    if (s) s->changeSlot = kNoSlot;
  for (ColliderBody* cb : changedColliders_)
    if (cb) cb->changeSlot = kNoSlot;
  changedBodies_.clear();
  changedColliders_.clear();
}

RigidbodyState* PhysicsRegistry::NearestBody(const Collider& c, const RigidbodyState* skip) const {
  return FindBody(&c.gameObject(), skip);
}

// Moves a collider to another body, or to none when `to` is null. A trigger keeps its own object
// and just changes the body it rides on. A solid gives up its object or its place in the old body
// first, then joins the new body or gets a static object.
void PhysicsRegistry::Attach(ColliderBody& cb, RigidbodyState* to) {
  RigidbodyState* from = cb.attached;
  if (from == to) return;
  if (cb.key.trigger) {
    if (from) std::erase(from->triggers, &cb);
    cb.attached = to;
    if (to) to->triggers.push_back(&cb);
    cb.info.body = to;
    // Pairs with its old or new body change; let the broadphase find them again.
    if (cb.link.linked()) bullet_.world().refreshBroadphaseProxy(cb.object.get());
    Relist(cb);
    return;
  }
  if (from) {
    // Removed before the rebuild, because RebuildBody works from the list of solids.
    std::erase(from->solids, &cb);
    cb.attached = nullptr;
    cb.childIndex = -1;
    builder_.RebuildBody(*from);
  } else {
    // The object leaves the world before it is freed.
    cb.link.Reset();
    cb.object.reset();
  }
  if (to) {
    cb.attached = to;
    // Solids are kept in registration order whatever order they are attached in: a collider of
    // order 5 joining 3 and 7 goes between them.
    auto at = std::lower_bound(
        to->solids.begin(), to->solids.end(), &cb,
        [](const ColliderBody* a, const ColliderBody* b) { return a->order < b->order; });
    to->solids.insert(at, &cb);
    builder_.RebuildBody(*to);
  } else {
    builder_.MakeStandaloneObject(cb);
  }
  Relist(cb);
}

// Does nothing for a collider already registered. The shape is built before anything is listed, so
// a failure leaves c.body null and no trace in the registry.
void PhysicsRegistry::Register(Collider& c) {
  if (c.body) return;
  if (!ValidateCollider(c)) return;
  auto owned = std::make_unique<ColliderBody>();
  ColliderBody& cb = *owned;
  cb.system = &system_;
  cb.registry = this;
  cb.component = &c;
  cb.transform = &c.transform();
  cb.key = KeyOf(c);
  if (!builder_.BuildCollider(cb, c)) return;
  cb.order = NextOrder();
  cb.slot = colliders_.size();
  colliders_.push_back(std::move(owned));
  c.body = &cb;
  RigidbodyState* body = NearestBody(c, nullptr);
  if (cb.key.trigger) {
    // Set directly, as Attach makes no object for a trigger and this one does not have one yet.
    cb.attached = body;
    if (body) body->triggers.push_back(&cb);
    builder_.MakeStandaloneObject(cb);
  } else if (body) {
    Attach(cb, body);
  } else {
    builder_.MakeStandaloneObject(cb);
  }
  Relist(cb);
}

// Removes every raw pointer to the collider, from its component, the Transform list, the moved
// triggers and its body, before the state is freed at the end.
void PhysicsRegistry::DropCollider(ColliderBody& cb) {
  cb.component->body = nullptr;
  if (cb.loose) {
    cb.loose = false;
    Unhook(cb, *cb.transform);
    if (cb.key.trigger) std::erase(movedTriggers_, &cb);
  }
  if (cb.key.trigger) {
    if (cb.attached) std::erase(cb.attached->triggers, &cb);
    cb.attached = nullptr;
  } else if (cb.attached) {
    RigidbodyState& s = *cb.attached;
    std::erase(s.solids, &cb);
    cb.attached = nullptr;
    builder_.RebuildBody(s);  // the body lets go of the shape before it is freed
  }
  colliders_[cb.slot].reset();
  holes_ = true;
}

void PhysicsRegistry::Unregister(Collider& c) {
  if (c.body) DropCollider(*c.body);
}

// The stored velocities are applied last, after the body has been rebuilt with its colliders.
void PhysicsRegistry::Register(Rigidbody& rb) {
  if (rb.state) return;
  std::unique_ptr<RigidbodyState> owned = builder_.MakeBody(rb, system_, NextOrder());
  RigidbodyState& s = *owned;
  s.slot = bodies_.size();
  bodies_.push_back(std::move(owned));
  rb.state = &s;
  s.registry = this;
  Hook(s, *s.transform);

  // Colliders below (or beside) it that have no nearer body move with it now.
  for (Collider* c : rb.gameObject().GetComponentsInChildren<Collider>(false)) {
    ColliderBody* cb = c->body;
    // Leaves alone colliders that are not registered and those with another body between them and
    // this one.
    if (!cb || cb->attached == &s || NearestBody(*c, nullptr) != &s) continue;
    if (cb->key.trigger) {
      Attach(*cb, &s);
      continue;
    }
    // Solids are moved over by hand instead of through Attach, so the new body is rebuilt once
    // after the loop and not once per solid.
    if (cb->attached) {
      RigidbodyState& from = *cb->attached;
      std::erase(from.solids, cb);
      builder_.RebuildBody(from);
    } else {
      cb->link.Reset();
      cb->object.reset();
    }
    cb->attached = &s;
    s.solids.push_back(cb);
  }
  // The hierarchy walk need not follow registration order, which Attach's binary search relies on.
  std::sort(s.solids.begin(), s.solids.end(),
            [](const ColliderBody* a, const ColliderBody* b) { return a->order < b->order; });
  builder_.RebuildBody(s);
  for (ColliderBody* cb : s.solids)
    Relist(*cb);
  s.body->setLinearVelocity(ToBt(rb.velocity_));
  // Multiplied per axis, so a locked axis does not start turning: (2,3,4) with a factor of (0,1,0)
  // becomes (0,3,0).
  s.body->setAngularVelocity(ToBt(rb.angularVelocity_) * s.body->getAngularFactor());
}

// The velocities are saved to the component first, so registering it again resumes the motion. The
// state pointer is cleared early so that NearestBody below cannot find this body again.
void PhysicsRegistry::Unregister(Rigidbody& rb) {
  RigidbodyState* sp = rb.state;
  if (!sp) return;
  RigidbodyState& s = *sp;
  rb.velocity_ = FromBt(s.body->getLinearVelocity());
  rb.angularVelocity_ = FromBt(s.body->getAngularVelocity());
  rb.state = nullptr;
  Unhook(s, *s.transform);
  s.link.Reset();
  // Its colliders go to the next body up, or stand alone.
  std::vector<ColliderBody*> solids;
  // Swapped into locals, so the loops do not run over lists that belong to the body being removed.
  solids.swap(s.solids);
  std::vector<ColliderBody*> triggers;
  triggers.swap(s.triggers);
  for (ColliderBody* cb : solids) {
    // With no old body recorded, Attach does not rebuild the one that is going away.
    cb->attached = nullptr;
    cb->childIndex = -1;
    // A collider whose object is going too is dropped below, with the body gone, rather than
    // moved onto the body above: that body would be rebuilt twice (with the collider, then
    // without) for nothing.
    if (cb->component->gameObject().destroying()) continue;
    if (RigidbodyState* to = NearestBody(*cb->component, nullptr)) {
      Attach(*cb, to);
    } else {
      // Attach with null would return at once here, as the collider is already detached, so the
      // object is made directly.
      builder_.MakeStandaloneObject(*cb);
      Relist(*cb);
    }
  }
  for (ColliderBody* cb : triggers) {
    cb->attached = nullptr;
    cb->info.body = nullptr;
    if (RigidbodyState* to = NearestBody(*cb->component, nullptr)) {
      Attach(*cb, to);
    } else if (cb->link.linked()) {
      bullet_.world().refreshBroadphaseProxy(cb->object.get());  // it may meet the old body's place
    }
  }
  bodies_[s.slot].reset();
  holes_ = true;
  // Runs after the body is freed, since dropping a collider frees the shape the body was using.
  // The colliders are detached by now, so no rebuild follows.
  for (ColliderBody* cb : solids)
    if (cb->component->gameObject().destroying()) DropCollider(*cb);
}

void PhysicsRegistry::Register(CharacterController& cc) {
  if (cc.state) return;
  std::unique_ptr<ControllerState> owned = builder_.MakeController(cc, system_, NextOrder());
  if (!owned) return;
  owned->slot = controllers_.size();
  cc.state = owned.get();
  controllers_.push_back(std::move(owned));
}

void PhysicsRegistry::Unregister(CharacterController& cc) {
  ControllerState* s = cc.state;
  if (!s) return;
  cc.state = nullptr;
  controllers_[s->slot].reset();
  holes_ = true;
}

// Erasing keeps the order but shifts entries, so all slots are numbered again. Do not call it
// while looping over these lists by position.
void PhysicsRegistry::Compact() {
  if (!holes_) return;
  holes_ = false;
  std::erase(colliders_, nullptr);
  for (size_t i = 0; i < colliders_.size(); ++i)
    colliders_[i]->slot = i;
  std::erase(bodies_, nullptr);
  for (size_t i = 0; i < bodies_.size(); ++i)
    bodies_[i]->slot = i;
  std::erase(controllers_, nullptr);
  for (size_t i = 0; i < controllers_.size(); ++i)
    controllers_[i]->slot = i;
}

// The steps go in order: wake the parked bodies, update the filter data, then refresh the pairs,
// which would otherwise be judged by the old masks.
void PhysicsRegistry::RefreshAllProxies() {
  builder_.UnparkAll(bodies_);  // their wider bounds and pair rules are built anew on waking
  for (auto& c : colliders_)
    if (c) builder_.RefreshProxyInfo(*c);
  for (auto& b : bodies_)
    if (b) b->info.mask = layers_.MaskOf(b->info.layers);
  for (auto& c : controllers_)
    if (c) c->info.mask = layers_.MaskOf(c->info.layers);
  // New filter results need new broadphase pairs.
  btCollisionObjectArray& objects = bullet_.world().getCollisionObjectArray();
  for (int i = 0; i < objects.size(); ++i)
    bullet_.world().refreshBroadphaseProxy(objects[i]);
}

// Reaches into components and Transforms, so those still registered must be alive at this point.
// Their pointers back are cleared because the states end here.
PhysicsRegistry::~PhysicsRegistry() {
  for (auto& c : controllers_)
    if (c) c->component->state = nullptr;
  controllers_.clear();
  // Bodies leave the world before the collider shapes they use are freed.
  for (auto& b : bodies_) {
    if (!b) continue;
    b->component->state = nullptr;
    b->link.Reset();
  }
  for (auto& c : colliders_) {
    if (!c) continue;
    c->component->body = nullptr;
    // The whole hook is cleared at once instead of unlinking watchers one by one, since all of
    // them are going.
    c->transform->SetChangeHook(nullptr, nullptr);
  }
  for (auto& b : bodies_)
    if (b) b->transform->SetChangeHook(nullptr, nullptr);
  colliders_.clear();
  bodies_.clear();
}

}  // namespace engine
