/*
 * Throws an item into the world and makes it collectable after a delay. OnEnter launches the body,
 * then starts ColliderActivation, which holds the pickup trigger off, subscribes the contact
 * handler and switches the trigger on. A contact then needs a pile's acceptance before the item
 * moves on to its collect state. The task handle ties the delay to the state: entry restarts it
 * and exit stops it.
 */
#include "game/items/resource_stat_drop.h"

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/math/random.h"
#include "engine/physics/rigidbody.h"
#include "game/items/item_collector.h"
#include "game/items/player_locator.h"
#include "game/items/resource_item.h"

using engine::Vector3;

namespace {
constexpr int kRotationDegreesEnd = 360;  // upper bound excluded: whole degrees 0..359
}  // namespace

// OnEnter does not call this, so a launch keeps the orientation the item already has.
void ResourceStat_Drop::RandomRotation() {
  const float x = static_cast<float>(engine::Random::Range(0, kRotationDegreesEnd));
  const float y = static_cast<float>(engine::Random::Range(0, kRotationDegreesEnd));
  const float z = static_cast<float>(engine::Random::Range(0, kRotationDegreesEnd));
  transform().SetEulerAngles({x, y, z});
}

// Only the horizontal part of the direction is used; the vertical speed is drawn separately. With
// s = 1, the item at the origin, the player at (3, 4, 0) and h = 10, n is (0.6, 0.8, 0) and the
// push before the turn is (6, v, 0). Equal positions leave just v.
Vector3 ResourceStat_Drop::LaunchVector(const Vector3& itemPosition,
                                        const Vector3& playerPosition) const {
  const float s = isDropAgainstPlayer ? -1.0f : 1.0f;
  // Full 3D length: a large height difference shortens the horizontal push.
  const Vector3 n = engine::math::Normalize(s * (playerPosition - itemPosition));
  const float h = engine::Random::Range(velocityPower.x, velocityPower.y);
  const float v = engine::Random::Range(yVelocityPower.x, yVelocityPower.y);
  const float theta = engine::Random::Range(-dropAngle, dropAngle);
  return engine::math::AngleAxis(theta, engine::math::kUp) * Vector3{n.x * h, v, n.z * h};
}

void ResourceStat_Drop::VelocityMaker() {
  ResourceItem* item = resourceItem.Get();
  engine::Rigidbody* body = item ? item->objectRigidBody.Get() : nullptr;
  if (!body) return;  // content loading insists on it; code-made items may lack it
  Vector3 playerPosition = body->transform().position();  // no vehicle: straight up
  if (const Player* player = PlayerLocator::Get()) {
    playerPosition = player->PlayerTransform().position();
  } else {
    engine::log::Error(
        "items: {0}: ResourceStat_Drop needs a player for the launch direction; "
        "the item is thrown straight up",
        Name());
  }
  // A finished collect leaves the item out of physics, so each launch has to switch the body back.
  body->SetUseGravity(true);
  body->SetIsKinematic(false);
  body->SetVelocity(LaunchVector(body->transform().position(), playerPosition));
  const float a = engine::Random::Range(-angularPowerMax, angularPowerMax);
  const float b = engine::Random::Range(-angularPowerMax, angularPowerMax);
  const float c = engine::Random::Range(-angularPowerMax, angularPowerMax);
  body->SetAngularVelocity({a, b, c});
}

void ResourceStat_Drop::OnEnter() {
  VelocityMaker();
  // A countdown left from an earlier entry would enable the trigger too soon: with a delay of 1 s
  // and re-entry after 0.6 s, just 0.4 s after the new launch.
  StopTask(colliderActivation_);
  colliderActivation_ = StartTask(ColliderActivation(), "ColliderActivation");
}

// The contact subscription stays; the state check in OnPickupTriggerEnter turns away contacts in
// other states.
void ResourceStat_Drop::OnExit() {
  StopTask(colliderActivation_);
}

engine::Task ResourceStat_Drop::ColliderActivation() {
  SetPickupTriggerEnabled(false);
  co_await engine::WaitForSeconds(colliderActiveDelay);
  if (TriggerHelper* helper = triggerHelper.Get()) {
    // Entered again: one subscription only, so one contact takes the item once.
    helper->EnterTriggerEvent.Remove(this, &ResourceStat_Drop::OnPickupTriggerEnter);
    helper->EnterTriggerEvent.Add(this, &ResourceStat_Drop::OnPickupTriggerEnter);
  }
  // Enabled last, so the listener is in place before the first contact.
  SetPickupTriggerEnabled(true);
}

void ResourceStat_Drop::SetPickupTriggerEnabled(bool enabled) const {
  ResourceItem* item = resourceItem.Get();
  engine::Collider* trigger = item ? item->resourceCollider.Get() : nullptr;
  if (trigger) trigger->SetEnabled(enabled);
}

void ResourceStat_Drop::OnPickupTriggerEnter(engine::Collider* other) {
  ResourceItem* item = resourceItem.Get();
  if (!other || !item) return;
  // Only a lying item is taken (the trigger stays off in the other states).
  if (item->CurrentState() != engine::Ref<ResourceStat>(this)) return;
  ItemCollector* pile = other->GetComponent<ItemCollector>();
  // The collect state takes its destination on entry, so the pile must accept the item before the
  // state changes. A refused item goes on lying here.
  if (!pile || !pile->TryCollect(*item)) return;
  item->ChangeState(item->resourceStat_Collect);
}

BH_REFLECT(ResourceStat_Drop) {
  return engine::TypeBuilder<ResourceStat_Drop>("ResourceStat_Drop")
      .Field<&ResourceStat_Drop::velocityPower>("velocityPower")
      .Field<&ResourceStat_Drop::yVelocityPower>("yVelocityPower")
      .Field<&ResourceStat_Drop::angularPowerMax>("angularPowerMax")
      .Field<&ResourceStat_Drop::dropAngle>("dropAngle")
      .Required<&ResourceStat_Drop::triggerHelper>("triggerHelper")
      .Field<&ResourceStat_Drop::colliderActiveDelay>("colliderActiveDelay")
      .Field<&ResourceStat_Drop::isDropAgainstPlayer>("isDropAgainstPlayer")
      .Operation("RandomRotation", &ResourceStat_Drop::RandomRotation)
      .Build();
}
