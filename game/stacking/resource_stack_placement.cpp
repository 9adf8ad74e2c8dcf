/*
 * Builds a grid of numbered anchor points for stacked items and finds points by number or by the
 * item they hold. Awake creates the points once from sizeVector, space and centerOffset, laid out
 * along startTransform's axes and then parented to this object. Lookups scan pointInfoList in
 * number order and return pointers into it, so the list must not grow while such a pointer is in
 * use.
 */
#include "game/stacking/resource_stack_placement.h"

#include <cmath>

#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "game/items/resource_item.h"

BH_REFLECT(ResourceStack_Placement) {
  return engine::TypeBuilder<ResourceStack_Placement>("ResourceStack_Placement")
      .Field<&ResourceStack_Placement::startTransform>("startTransform")
      .Field<&ResourceStack_Placement::sizeVector>("sizeVector")
      .Field<&ResourceStack_Placement::space>("space")
      .Field<&ResourceStack_Placement::centerOffset>("centerOffset")
      .Field<&ResourceStack_Placement::isAxisMidX>("isAxisMidX")
      .Build();
}

namespace {

// Drops the fraction, so 2.7 counts as 2; negative sizes and NaN become 0.
int32_t WholeSize(float size) {
  return size > 0 ? static_cast<int32_t>(size) : 0;
}

bool IsWholeSize(float size) {
  return size >= 0 && std::floor(size) == size;
}

}  // namespace

void ResourceStack_Placement::Awake() {
  CreatePoints();
}

// A size of 3 x 2 x 4 gives 24 points, and a zero on one axis gives none.
int32_t ResourceStack_Placement::MaxSpace() const {
  return WholeSize(sizeVector.x) * WholeSize(sizeVector.y) * WholeSize(sizeVector.z);
}

// Dereferences startTransform unchecked, so it must be set; CreatePoints tests it first.
engine::Vector3 ResourceStack_Placement::PointPosition(int x, int y, int z) const {
  const engine::Transform& start = *startTransform;
  // Half the row's width, which centres the row on the start point: 3 columns spaced 2 apart give
  // 2, so the columns sit at -2, 0 and 2 before centerOffset.x is added.
  const float a = isAxisMidX ? space.x * (sizeVector.x - 1) * 0.5f : 0.0f;
  return start.position() + start.right() * (space.x * x + centerOffset.x - a) +
         start.up() * (space.y * y + centerOffset.y) +
         start.forward() * (space.z * z + centerOffset.z);
}

void ResourceStack_Placement::CreatePoints() {
  if (!startTransform) {
    engine::log::Error("stacking: ResourceStack_Placement on '{0}': startTransform is not set",
                       gameObject().Name());
    return;
  }
  // A bad size is reported but not fatal: the grid is still built from the reduced sizes.
  if (!IsWholeSize(sizeVector.x) || !IsWholeSize(sizeVector.y) || !IsWholeSize(sizeVector.z)) {
    engine::log::Error(
        "stacking: ResourceStack_Placement on '{0}': sizeVector {1} is not whole and "
        "non-negative; using {2} x {3} x {4}",
        gameObject().Name(), engine::math::ToString(sizeVector), WholeSize(sizeVector.x),
        WholeSize(sizeVector.y), WholeSize(sizeVector.z));
  }
  const int32_t sx = WholeSize(sizeVector.x);
  const int32_t sy = WholeSize(sizeVector.y);
  const int32_t sz = WholeSize(sizeVector.z);
  pointInfoList.reserve(static_cast<size_t>(MaxSpace()));
  for (int32_t x = 0; x < sx; ++x)
    for (int32_t y = 0; y < sy; ++y)
      for (int32_t z = 0; z < sz; ++z) {
        // Numbers start at 1 and run along z first, then y, then x. In a 2 x 3 x 4 grid, (0, 1, 0)
        // is 1 + 4 * 1 = 5 and the last point, (1, 2, 3), is 4 + 4 * (2 + 3) = 24.
        const int32_t num = (z + 1) + sz * (y + x * sy);
        engine::GameObject* point = world().CreateGameObject("point_" + std::to_string(num));
        point->transform().SetPosition(PointPosition(x, y, z));
        // Parented after being placed, keeping the world position, so this object's own transform
        // does not shift the point.
        point->transform().SetParent(&transform(), true);
        pointInfoList.emplace_back(num, &point->transform());
      }
}

StackPointClass* ResourceStack_Placement::GetPointInfo(int32_t count) {
  // Matches the 1-based number, not the list index, so 0 is reported as missing.
  for (StackPointClass& point : pointInfoList)
    if (point.num == count) return &point;
  engine::log::Error(
      "stacking: ResourceStack_Placement on '{0}' has no anchor point {1} (points 1 to {2})",
      gameObject().Name(), count, pointInfoList.size());
  return nullptr;
}

StackPointClass* ResourceStack_Placement::FindPointInfo_byItemName(
    const ResourceItem* resourceItem) {
  if (!resourceItem) return nullptr;
  // Compares names rather than pointers, so another item with the same resourceName matches.
  // Points that hold nothing are skipped, and the lowest-numbered match wins.
  for (StackPointClass& point : pointInfoList) {
    const ResourceItem* held = point.resourceItem.Get();
    if (held && held->resourceName == resourceItem->resourceName) return &point;
  }
  return nullptr;
}

bool ResourceStack_Placement::IsResourceTypeAvailable(const ResourceItem* resourceItem) {
  // True when some point already holds an item of this name; a null item gives false.
  return FindPointInfo_byItemName(resourceItem) != nullptr;
}
