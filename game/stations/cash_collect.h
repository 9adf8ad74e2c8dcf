#pragma once
// CashCollect: a cash pickup point beside a cash pile. While the vehicle stands in its trigger
// volume, the pile's cash items fly one by one, highest first, to the point on the vehicle (the
// StackTransform on the collider's object); each arriving item counts one "cash" into the
// player's inventory, plays the player's cash effect once and is destroyed. Collecting goes on
// with the finger on the screen: the player drives through.
//
// Configuration: without `resourceInventory` it warns "ERROR: resourceInventory is NULL" and
// uses the first ResourceInventory of the scene; other missing fields are logged once at
// creation, and the point then collects nothing.
#include "engine/anim/animation_curve.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"
#include "engine/tasks/task.h"
#include "game/lib/stacking/stack_transform.h"

namespace engine {
class Collider;
}  // namespace engine

class ResourceInventory;
class ResourceItem;
class StackPlace;
class TriggerHelper;

class CashCollect : public engine::Component {
  BH_OBJECT(CashCollect, engine::Component)

  // Designer inputs, in declaration order.
  engine::Ref<TriggerHelper> triggerHelper;
  /// The cash pile to empty.
  engine::Ref<StackPlace> stackPlace;
  /// Seconds already spent waiting between items → seconds of the next wait.
  engine::AnimationCurve collectResourceCurve;
  /// Names the kind taken from the pile (cash).
  engine::Ref<ResourceItem> resourceItem;
  /// The player's inventory that counts the collected cash.
  engine::Ref<ResourceInventory> resourceInventory;

  /// The collecting task started by the latest entry.
  engine::TaskHandle collectCashTask;

  void EnterTrigger(engine::Collider* other);
  void ExitTrigger(engine::Collider* other);
  /// End of a cash item's flight to the vehicle: counts it, plays the effect, destroys it.
  void OnResourceReachDestination(ResourceItem* item);

  void Awake() override;
  void Start() override;

 private:
  engine::Delegate<ResourceItem*> ReachDestinationListener();
  engine::Task DeployResources(engine::Ref<Korvale::Stacking::StackTransform> target);

  bool configured_ = false;
};
