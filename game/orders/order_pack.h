#pragma once
// OrderPack: one element of the order panel, showing a part's resource icon and its missing
// count. The element's object also carries a StackTransform: delivered items fly into it and
// vanish there. The panel makes its elements as copies of a template element (Create).
//
// Refresh plays "OrderPack_finished" once the part is done (the text keeps its last number)
// and the collect particle whenever the count changed.
#include <cstdint>

#include "engine/anim/animation.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"
#include "engine/render/particle_system.h"
#include "engine/ui/ui_components.h"
#include "game/items/resource_items_list.h"
#include "game/orders/order_info_part.h"

class OrderPack : public engine::Component {
  BH_OBJECT(OrderPack, engine::Component)

  /// The resource icon.
  engine::Ref<engine::Image> resourceImage;
  /// The missing count.
  engine::Ref<engine::Text> resourceAmount;
  /// Catalogue in which the icon is looked up.
  engine::Ref<ResourceItemsList> resourceItemsList;
  /// Plays "OrderPack_finished".
  engine::Ref<engine::Animation> anim;
  /// Plays when the count changes.
  engine::Ref<engine::ParticleSystem> particleCollect;
  /// The count shown last; 0 in a new element.
  int32_t currentNum = 0;

  /// A copy of this element under `parent`, showing `part`; null when no copy could be made.
  OrderPack* Create(engine::Transform* parent, const OrderInfoPart& part) const;
  /// Shows the part's state.
  void Refresh(const OrderInfoPart& part);
  /// Hides the element's object.
  void Deactivation();
};
