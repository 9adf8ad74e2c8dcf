#pragma once
// Bullet shapes for the collider components: building, checking and rescaling them.
// Shapes are built once per registration; scale and size changes are applied in place, with
// absolute measures (no division by an old scale, so a zero scale is harmless).
#include <memory>

#include "engine/physics/collider.h"
#include "engine/physics/physics_state.h"

namespace engine {

/// A box whose half extents can be set in place. The margin sits inside the box (as in
/// btBoxShape), so the box keeps its exact size; corners are rounded by at most 4 cm.
class BoxShape final : public btBoxShape {
 public:
  BoxShape() : btBoxShape(btVector3(0.5f, 0.5f, 0.5f)) {}
  void SetHalfExtents(const btVector3& half);
};

/// A capsule along axis 0, 1 or 2 whose radius and half cylinder length can be set in place.
class CapsuleShape final : public btCapsuleShape {
 public:
  explicit CapsuleShape(int axis);
  void SetSize(float radius, float halfHeight);
};

ShapeKind KindOf(const Collider& collider);

/// The fields the Bullet state depends on beyond the measures. `kind` is the built kind
/// (kNone: find it out), so that the per-step check needs no type tests.
inline ColliderKey KeyOf(const Collider& collider, ShapeKind kind = ShapeKind::kNone) {
  if (kind == ShapeKind::kMesh || kind == ShapeKind::kConvex) {
    kind =
        static_cast<const MeshCollider&>(collider).convex() ? ShapeKind::kConvex : ShapeKind::kMesh;
  } else if (kind == ShapeKind::kNone) {
    kind = KindOf(collider);
  }
  ColliderKey key;
  key.kind = kind;
  key.trigger = collider.isTrigger();
  key.layer = collider.layer();
  if (kind == ShapeKind::kCapsule)
    key.axis = static_cast<const CapsuleCollider&>(collider).direction();
  return key;
}

/// Checks the designer fields; writes one error line naming the object and field and returns
/// false when the collider cannot be built.
bool ValidateCollider(const Collider& collider);

/// The sizing fields of the collider, read without type tests (`kind` is its built kind).
inline ShapeFields FieldsOf(const Collider& c, ShapeKind kind) {
  ShapeFields f;
  f.center = c.center();
  switch (kind) {
    case ShapeKind::kBox:
      f.size = static_cast<const BoxCollider&>(c).size();
      break;
    case ShapeKind::kSphere:
      f.size.x = static_cast<const SphereCollider&>(c).radius();
      break;
    case ShapeKind::kCapsule: {
      const auto& cap = static_cast<const CapsuleCollider&>(c);
      f.size = {cap.radius(), cap.height(), 0};
      break;
    }
    default:
      break;
  }
  return f;
}
/// Scaled measures of a shape with these fields for the given lossy scale.
ShapeDims ComputeDims(const ShapeFields& fields, const ColliderKey& key, const Vector3& lossyScale);
bool DimsFinite(const ShapeDims& dims);

/// Builds the shape (and mesh data) into `cb` for the collider's current fields.
void BuildShape(ColliderBody& cb, const Collider& collider);
/// Applies `cb.dims` to the built shape.
void ApplyDims(ColliderBody& cb);

/// Volume of the scaled shape, cubic units (meshes: their bounding box), for the centre of mass.
float ShapeVolume(const ColliderBody& cb);

}  // namespace engine
