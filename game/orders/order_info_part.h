#pragma once
// OrderInfoPart: one line of an order, the amount of one resource kind that a site asks for in
// all (`resourceCount_default`) and the amount still missing (`currentResourceCount`). Parts
// live in OrderInfo's `orderList`; designers write them in an order asset as
//
//   {"resourceType": "brick", "resourceCount_default": 20, "currentResourceCount": 20}
//
// `resourceType` takes the kind's integer value (brick 0, stone 1, …) or its name; the default is
// the first kind. The template
// item is never authored: the order manager attaches it by kind when it builds a working copy.
#include <cstdint>

#include "engine/core/object.h"
#include "engine/core/type_info.h"
#include "game/items/resource_item.h"
#include "game/items/resource_item_name_fwd.h"

struct OrderInfoPart {
  ResourceItemNameEnum resourceType{};
  /// The amount asked for in all; only the progress reads it.
  int32_t resourceCount_default = 0;
  /// The kind's template item; attached with the working copy, never stored.
  engine::Ref<ResourceItem> resourceItem;
  /// The amount still missing; counts down to 0 as items are delivered.
  int32_t currentResourceCount = 0;

  bool IsPartDone() const { return currentResourceCount == 0; }
};

namespace engine {

/// An order part in a file: an object with the three stored members (see the header comment).
/// Unknown members, a kind outside the enumeration and non-integer counts are load errors.
template <>
struct FieldTraits<OrderInfoPart> {
  static FieldOps MakeOps();
};

}  // namespace engine
