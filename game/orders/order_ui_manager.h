#pragma once
// OrderUIManager: the order panel above a site, one element (OrderPack) per part of the
// current order, in part order. The elements are the landing slots of delivered items
// (GetPackTransform). The panel opens when the player drives into the site's area with an
// unfinished order and closes `delayToClose` seconds after the player left; coming back
// before that cancels the close and bounces instead. With `isAlwaysShow` it never plays the
// open or close clip.
//
// Layout: elements made by ShowOrder are placed in a centred row `packSpacing` canvas units
// apart, and their Transforms are moved to the same spot, so the flying items land where the
// element is drawn. A spacing of 0 keeps the template's place.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/anim/animation.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"
#include "engine/physics/collider.h"
#include "engine/tasks/task.h"
#include "game/lib/stacking/stack_transform.h"
#include "game/orders/order_completion.h"
#include "game/orders/order_manager.h"
#include "game/orders/order_pack.h"
#include "game/shell/trigger_helper.h"

class OrderUIManager : public engine::Component {
  BH_OBJECT(OrderUIManager, engine::Component)

  // Designer inputs, in declaration order.
  /// The panel builds itself when this handler raises OnOrderShowEvent.
  engine::Ref<OrderCompletion> orderCompletion;
  /// Container of the elements; also the fallback landing slot.
  engine::Ref<engine::Transform> uiParent;
  /// Template element.
  engine::Ref<OrderPack> orderPack;
  engine::Ref<OrderManager> orderManager;
  /// The elements shown now, one per part.
  std::vector<engine::Ref<OrderPack>> orderpackList;
  /// Plays the panel's clips.
  engine::Ref<engine::Animation> anim;
  std::string animName_open;
  std::string animName_close;
  std::string animName_endOrder;
  std::string animName_startOrder;
  std::string animName_bounce;
  /// The site's area volume; may be empty.
  engine::Ref<TriggerHelper> areaTrigger;
  /// Whether the player is in the area with an unfinished order.
  bool isPlayerInside = false;
  /// The panel stays open: no open or close clip.
  bool isAlwaysShow = false;
  /// Seconds after leaving before the panel closes.
  int32_t delayToClose = 0;
  /// Distance between element centres, canvas units; 0 keeps the template's place.
  float packSpacing = 0;

  void Awake() override;
  void Start() override;

  /// Rebuilds the elements for the current order.
  void ShowOrder();
  /// Updates every element from its part. Parts beyond the elements (a further order with
  /// more parts than the one the panel was built for) are not shown: one error line naming the
  /// panel, until the panel is built again.
  void Refresh();
  /// Plays the end clip.
  void OnOrderCompleted();
  void EnterTrigger(engine::Collider* collider);
  void ExitTrigger(engine::Collider* collider);
  /// The landing slot of part `index`: its element's StackTransform, or uiParent's when
  /// there are fewer elements.
  Korvale::Stacking::StackTransform* GetPackTransform(int32_t index) const;
  /// Whether a close is pending.
  bool IsClosing() const { return IsTaskRunning(closeTask); }

 private:
  engine::Task DelayToClose();
  void PlayClip(const std::string& clip);
  void PlaceInRow(OrderPack& pack, size_t index, size_t count);

  engine::TaskHandle closeTask;
  bool reportedMissingElements_ = false;
};
