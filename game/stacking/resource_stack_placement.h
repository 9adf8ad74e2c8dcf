#pragma once
// ResourceStack_Placement: a fixed box of numbered anchor points for resource items, a simpler
// alternative to the grid pile. At creation (Awake) it lays out sizeVector.x × .y × .z empty
// child objects in front of `startTransform`, along that node's world right, up and forward axes
// (its scale does not stretch the box), and keeps one StackPointClass per point. Points are
// numbered from 1 in creation order: forward fastest, then up, then right.
//
//   placement->GetPointInfo(4)->resourceItem = item;        // the user places items
//   if (StackPointClass* p = placement->FindPointInfo_byItemName(brick)) ...
//
// The points are made once and follow the placement's object; they are never rebuilt. Sizes
// must be whole, non-negative numbers: others are reported once at creation and truncated.
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"
#include "engine/math/math.h"

class ResourceItem;

/// One anchor point: its number (from 1), its anchor object and the item placed there (none at
/// creation; set by the user of the placement).
struct StackPointClass {
  StackPointClass(int32_t num, engine::Transform* transform) : num(num), transform(transform) {}

  int32_t num = 0;
  engine::Ref<engine::Transform> transform;
  engine::Ref<ResourceItem> resourceItem;
};

class ResourceStack_Placement : public engine::Component {
  BH_OBJECT(ResourceStack_Placement, engine::Component)

  // Designer inputs.
  /// Origin and axes of the box.
  engine::Ref<engine::Transform> startTransform;
  /// Number of points along right, up and forward (whole numbers).
  engine::Vector3 sizeVector{1, 1, 1};
  /// Distance between neighbouring points along right, up and forward, world units.
  engine::Vector3 space{1, 1, 1};
  /// Offset of point (0, 0, 0) from the start node along right, up and forward.
  engine::Vector3 centerOffset{0, 0, 0};
  /// Centre the box sideways on the start node.
  bool isAxisMidX = false;

  /// The points in creation order; filled at creation.
  std::vector<StackPointClass> pointInfoList;

  /// The product of the three sizes, each truncated to an integer (0 for a negative size).
  int32_t MaxSpace() const;
  /// The point numbered `count`; null, with an error line naming the object, when no point
  /// has that number.
  StackPointClass* GetPointInfo(int32_t count);
  /// The first point, in list order, holding an item of the same kind as `resourceItem`.
  StackPointClass* FindPointInfo_byItemName(const ResourceItem* resourceItem);
  bool IsResourceTypeAvailable(const ResourceItem* resourceItem);
  /// World position of the point with indices (x, y, z) at the start node's present placement.
  engine::Vector3 PointPosition(int x, int y, int z) const;

  void Awake() override;

 private:
  void CreatePoints();
};
