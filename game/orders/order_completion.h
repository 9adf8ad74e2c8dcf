#pragma once
// OrderCompletion: what a building site does when its order is finished, and how a site
// rebuilds its place in the map at every start. Two kinds derive from it:
// OrderCompletion_NormalBuilding (a plain building) and OrderCompletion_Building (a building
// that produces cash and may open a decoration room).
//
// Scene layout of a site: the site's root object (listed in its predecessor's `nextBuildings`)
// holds the staged model and a child carrying the handler, the order manager, the order place
// and the panel. Completing hides the handler's object; the model stays.
//
// Completion is stored as a flag under the manager's `saveKey` + "_isCompleted". At every
// start a completed site shows its successors again, so the unlocked part of the map is
// rebuilt along `nextBuildings`. Locking cascades: when a site root is hidden because the site
// before it is not complete, every site reached from it is hidden too, complete or not; when a
// site root is shown, completed sites inside it show their successors again. So a stored
// completion whose predecessors are not complete never opens a part of the map on its own.
//
// A site of several orders (a sequence, or one repeatable order served again) completes with
// its `ordersToComplete`-th finished order; each earlier one lets the manager start the next
// and shows it on the panel and at the place (OnOrderShowEvent) two seconds later, once the
// last items have landed.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"
#include "engine/render/particle_system.h"
#include "engine/tasks/task.h"
#include "game/orders/order_manager.h"

class OrderCompletion : public engine::Component {
  BH_OBJECT(OrderCompletion, engine::Component)

  /// The site's order manager; its `saveKey` prefixes the completion flag.
  engine::Ref<OrderManager> orderManager;
  /// Raised once when the handler starts: the panel shows the order, the place restarts a
  /// delivery.
  engine::Event<> OnOrderShowEvent;

  // Shared designer inputs of both kinds.
  /// Shown and played at completion.
  engine::Ref<engine::ParticleSystem> completeParticle;
  /// The sites and objects this completion unlocks.
  std::vector<engine::Ref<engine::GameObject>> nextBuildings;
  /// A camera view of this site, shown for a moment when the site is unlocked.
  engine::Ref<engine::GameObject> focusCamera;
  /// Finished orders that complete the site (1: the first one).
  int ordersToComplete = 1;

  /// Subscribes to the manager's completion.
  void Awake() override;
  /// Raises OnOrderShowEvent.
  void Start() override;
  /// When shown and not complete (and a player exists, no decoration menu is open): plays
  /// the focus camera view.
  void OnEnable() override;
  /// When hidden while not complete, or because an ancestor was hidden: locks the successors.
  void OnDisable() override;

  /// Listener of the manager's OnOrderCompletedEvent: starts CompletionAction with the
  /// manager's current order, whose first steps run inside the notification.
  virtual void OnOrderCompletion();
  /// The completion sequence; the base waits one frame.
  virtual engine::Task CompletionAction(OrderInfo* order);
  /// Shows the order that follows a finished one that did not complete the site.
  engine::Task ShowNextOrder();

  /// The stored completion flag.
  bool isCompleted() const;

  /// Hides every object of `nextBuildings`, and everything reached from them.
  void LockSuccessors();
  /// Hides and shows every object of `nextBuildings`, then lets completed sites inside them
  /// show their own successors. Only an unlock that this run's completion causes plays the
  /// shown sites' focus views; the unlocks that rebuild the map at a start do not.
  void UnlockSuccessors();

 protected:
  void isCompleted(bool value);
  /// Plays the completion sound, shows the completion effect's object and plays it.
  void PlayCompleteParticle();
  /// "Parent/Object" for log lines.
  std::string Where() const;

  engine::TaskHandle completionTask_;
  engine::TaskHandle focusTask_;
  /// Set when this site's order is completed in this run (not restored as completed).
  bool completedNow_ = false;

 private:
  /// True while a completion of this run shows its successors.
  static inline bool focusOnShow_ = false;
  engine::Task FocuCameraDelay();
  bool visiting_ = false;  // guards LockSuccessors/UnlockSuccessors against unlock cycles
};
