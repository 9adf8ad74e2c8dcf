#pragma once
// DecorPack: one variant of one kind of furnishing, on the root of a decoration template.
// Variants of a kind share `itemName` (holder points of a room are matched by it) and are
// numbered by `itemIndex`; `icon` is the picture on the variant's choice button.
//
// Rooms and holder points refer to DecorPack templates; placing a variant copies the template.
#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/type_info.h"

class DecorPack : public engine::Component {
  BH_OBJECT(DecorPack, engine::Component)

  // Designer inputs.
  /// The kind of furnishing ("sofa", "lamp", ...); exact, case-sensitive.
  std::string itemName;
  /// The variant's number within its kind.
  int32_t itemIndex = 0;
  /// A UI sprite: a built-in picture name or a PNG content path ("ui/decor/sofa_0").
  std::string icon;

  const std::string& ItemName() const { return itemName; }
  int32_t ItemIndex() const { return itemIndex; }
  const std::string& Icon() const { return icon; }

  /// Designer tool: among the children of the first child of this object's first child,
  /// shows only the one at `itemIndex` (for templates that carry every variant's model).
  void SetFbx();
};
