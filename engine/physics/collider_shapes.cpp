/*
 * Turns collider components into Bullet shapes in steps: ValidateCollider rejects bad fields,
 * ComputeDims folds the object's scale into three measures, and BuildShape creates a default-sized
 * shape and ends with ApplyDims, which writes the measures in. ApplyDims can run again on the same
 * shape, because it sets absolute values. What the measures mean depends on the kind: half extents
 * for a box, a radius for a sphere, radius and half cylinder length for a capsule, scale factors
 * for meshes. The key and dims of a ColliderBody must therefore be filled in before BuildShape.
 */
#include "engine/physics/collider_shapes.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/log/log.h"
#include "engine/physics/collider.h"

namespace engine {

namespace {

constexpr float kHullMargin = 0.01f;
// Lowest scale factor given to a mesh shape. Bullet's scaled triangle mesh divides by its local
// scaling, so a zero must not reach it.
constexpr float kMinMeshScale = 1e-6f;

bool Finite(const Vector3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Zero passes, so flat boxes and zero radii are valid; NaN and the infinities fail.
bool FiniteNonNegative(float v) {
  return std::isfinite(v) && v >= 0;
}

void Report(const Collider& c, std::string_view problem) {
  log::Error("physics: {0} on {1}: {2}", c.Type().name, c.gameObject().Name(), problem);
}

// A convex hull uses the vertices alone, so its indices are not looked at. A triangle mesh needs
// the index checks, because BuildShape looks vertices up without testing the range.
bool ValidateMesh(const MeshCollider& m) {
  if (m.vertices.empty()) {
    Report(m, "vertices must not be empty");
    return false;
  }
  for (size_t i = 0; i < m.vertices.size(); ++i) {
    if (!Finite(m.vertices[i])) {
      Report(m, fmt::format("vertices[{0}] must be finite", i));
      return false;
    }
  }
  if (m.convex()) return true;
  if (m.indices.empty() || m.indices.size() % 3 != 0) {
    Report(m, fmt::format("indices must hold three per triangle, got {0}", m.indices.size()));
    return false;
  }
  for (size_t i = 0; i < m.indices.size(); ++i) {
    const int index = m.indices[i];
    if (index < 0 || static_cast<size_t>(index) >= m.vertices.size()) {
      Report(m, fmt::format("indices[{0}] = {1} is outside the {2} vertices", i, index,
                            m.vertices.size()));
      return false;
    }
  }
  return true;
}

}  // namespace

void BoxShape::SetHalfExtents(const btVector3& half) {
  // As btBoxShape: the margin is at most a tenth of the thinnest side and lies inside the box.
  btScalar margin = std::min<btScalar>(CONVEX_DISTANCE_MARGIN, 0.1f * half[half.minAxis()]);
  margin = std::max<btScalar>(margin, 0);
  // Both fields are written directly: btBoxShape::setMargin would adjust the stored dimensions
  // from the old margin. Bullet adds the margin back to them, so half extents (0.5, 0.1, 0.5) give
  // a margin of 0.01 and stored dimensions (0.49, 0.09, 0.49).
  m_collisionMargin = margin;
  m_implicitShapeDimensions = half - btVector3(margin, margin, margin);
}

CapsuleShape::CapsuleShape(int axis) : btCapsuleShape(0.5f, 1.0f) {
  // The axis must be set before SetSize, which uses it to pick the component for the length.
  m_upAxis = axis;
  SetSize(0.5f, 0.5f);
}

// Bullet reads the half length from the up-axis component and the radius from another one. Axis 1
// with radius 0.5 and half length 1 is stored as (0.5, 1, 0.5).
void CapsuleShape::SetSize(float radius, float halfHeight) {
  btVector3 d(radius, radius, radius);
  d[m_upAxis] = halfHeight;
  m_implicitShapeDimensions = d;
  m_collisionMargin = radius;  // a capsule is all margin around its segment
}

ShapeKind KindOf(const Collider& collider) {
  if (dynamic_cast<const BoxCollider*>(&collider)) return ShapeKind::kBox;
  if (dynamic_cast<const SphereCollider*>(&collider)) return ShapeKind::kSphere;
  if (dynamic_cast<const CapsuleCollider*>(&collider)) return ShapeKind::kCapsule;
  if (auto* m = dynamic_cast<const MeshCollider*>(&collider))
    return m->convex() ? ShapeKind::kConvex : ShapeKind::kMesh;
  return ShapeKind::kNone;
}

// Stops at the first problem, so a bad collider gives one error line. The kind found by KindOf is
// what makes the static casts below valid.
bool ValidateCollider(const Collider& c) {
  const ShapeKind kind = KindOf(c);
  if (kind == ShapeKind::kNone) {
    log::Error(
        "physics: {0} on {1} has no shape; use a BoxCollider, SphereCollider, CapsuleCollider or "
        "MeshCollider",
        c.Type().name, c.gameObject().Name());
    return false;
  }
  // The layer later serves as a shift count in a 32-bit mask and as a matrix row index, so other
  // values must not get through.
  if (c.layer() < 0 || c.layer() >= 32) {
    Report(c, fmt::format("layer must be 0 to 31, got {0}", c.layer()));
    return false;
  }
  if (!Finite(c.center())) {
    Report(c, "center must be finite, got " + math::ToString(c.center()));
    return false;
  }
  switch (kind) {
    case ShapeKind::kBox: {
      const Vector3 s = static_cast<const BoxCollider&>(c).size();
      if (!FiniteNonNegative(s.x) || !FiniteNonNegative(s.y) || !FiniteNonNegative(s.z)) {
        Report(c, "size must be finite and not negative, got " + math::ToString(s));
        return false;
      }
      return true;
    }
    case ShapeKind::kSphere: {
      const float r = static_cast<const SphereCollider&>(c).radius();
      if (!FiniteNonNegative(r)) {
        Report(c, fmt::format("radius must be finite and not negative, got {0}", r));
        return false;
      }
      return true;
    }
    case ShapeKind::kCapsule: {
      const auto& cap = static_cast<const CapsuleCollider&>(c);
      if (!FiniteNonNegative(cap.radius())) {
        Report(c, fmt::format("radius must be finite and not negative, got {0}", cap.radius()));
        return false;
      }
      if (!FiniteNonNegative(cap.height())) {
        Report(c, fmt::format("height must be finite and not negative, got {0}", cap.height()));
        return false;
      }
      if (cap.direction() < 0 || cap.direction() > 2) {
        Report(c, fmt::format("direction must be 0, 1 or 2, got {0}", cap.direction()));
        return false;
      }
      return true;
    }
    case ShapeKind::kMesh:
    case ShapeKind::kConvex:
      return ValidateMesh(static_cast<const MeshCollider&>(c));
    case ShapeKind::kNone:
      break;
  }
  return false;
}

ShapeDims ComputeDims(const ShapeFields& f, const ColliderKey& key, const Vector3& lossyScale) {
  const Vector3 s = glm::abs(lossyScale);
  switch (key.kind) {
    case ShapeKind::kBox: {
      // Absolute values keep a mirrored object's extents positive: size 2 at scale -3 gives a half
      // extent of 3.
      const Vector3 h = glm::abs(f.size) * s * 0.5f;
      return {h.x, h.y, h.z};
    }
    case ShapeKind::kSphere:
      // The shape stays round, so the largest axis scale wins: radius 0.5 at scale (1, 3, 2)
      // becomes 1.5.
      return {f.size.x * std::max({s.x, s.y, s.z}), 0, 0};
    case ShapeKind::kCapsule: {
      const int a = std::clamp(key.axis, 0, 2);
      // The radius follows the larger scale of the two axes across the capsule. At scale 1, radius
      // 0.5 and height 2 leave a half length of 0.5; height 0.8 would leave -0.1, which is held at
      // 0, so only a sphere remains.
      const float r = f.size.x * std::max(s[(a + 1) % 3], s[(a + 2) % 3]);
      // The height includes both caps.
      const float half = std::max(0.0f, f.size.y * s[a] * 0.5f - r);
      return {r, half, 0};
    }
    case ShapeKind::kMesh:
    case ShapeKind::kConvex:
      return {std::max(s.x, kMinMeshScale), std::max(s.y, kMinMeshScale),
              std::max(s.z, kMinMeshScale)};
    case ShapeKind::kNone:
      break;
  }
  return {};
}

// Finite fields can still overflow once multiplied by a very large scale, so the results need
// their own check.
bool DimsFinite(const ShapeDims& d) {
  return std::isfinite(d.x) && std::isfinite(d.y) && std::isfinite(d.z);
}

// The collider must be of the type that cb.key.kind names, since it is cast without a test. For
// kNone no shape is made and cb.shape stays as it was.
void BuildShape(ColliderBody& cb, const Collider& c) {
  switch (cb.key.kind) {
    case ShapeKind::kBox:
      cb.shape = std::make_unique<BoxShape>();
      break;
    case ShapeKind::kSphere:
      cb.shape = std::make_unique<btSphereShape>(0.5f);
      break;
    case ShapeKind::kCapsule:
      cb.shape = std::make_unique<CapsuleShape>(cb.key.axis);
      break;
    case ShapeKind::kConvex: {
      const auto& m = static_cast<const MeshCollider&>(c);
      auto hull = std::make_unique<btConvexHullShape>();
      for (const Vector3& v : m.vertices)
        hull->addPoint(ToBt(v), false);
      // The points were added with recalculation off, so the bounds are worked out once here
      // instead of once per vertex.
      hull->recalcLocalAabb();
      hull->setMargin(kHullMargin);
      cb.shape = std::move(hull);
      break;
    }
    case ShapeKind::kMesh: {
      const auto& m = static_cast<const MeshCollider&>(c);
      cb.mesh = std::make_unique<btTriangleMesh>();
      for (size_t i = 0; i + 2 < m.indices.size(); i += 3)
        cb.mesh->addTriangle(ToBt(m.vertices[m.indices[i]]), ToBt(m.vertices[m.indices[i + 1]]),
                             ToBt(m.vertices[m.indices[i + 2]]));
      // The BVH shape points at cb.mesh and the scaled wrapper points at cb.meshShape, so all
      // three must stay alive together. Scaling the wrapper avoids rebuilding the tree when the
      // scale changes.
      cb.meshShape = std::make_unique<btBvhTriangleMeshShape>(cb.mesh.get(), true);
      cb.shape =
          std::make_unique<btScaledBvhTriangleMeshShape>(cb.meshShape.get(), btVector3(1, 1, 1));
      break;
    }
    case ShapeKind::kNone:
      break;
  }
  // The shape keeps the address of cb, so cb must not move while the shape is in use.
  if (cb.shape) cb.shape->setUserPointer(&cb);
  ApplyDims(cb);
}

// Casts by cb.key.kind, which must still be the kind the shape was built with.
void ApplyDims(ColliderBody& cb) {
  const ShapeDims& d = cb.dims;
  switch (cb.key.kind) {
    case ShapeKind::kBox:
      static_cast<BoxShape&>(*cb.shape).SetHalfExtents(btVector3(d.x, d.y, d.z));
      break;
    case ShapeKind::kSphere:
      static_cast<btSphereShape&>(*cb.shape).setUnscaledRadius(d.x);
      break;
    case ShapeKind::kCapsule:
      static_cast<CapsuleShape&>(*cb.shape).SetSize(d.x, d.y);
      break;
    case ShapeKind::kMesh:
    case ShapeKind::kConvex:
      cb.shape->setLocalScaling(btVector3(d.x, d.y, d.z));
      break;
    case ShapeKind::kNone:
      break;
  }
}

float ShapeVolume(const ColliderBody& cb) {
  const ShapeDims& d = cb.dims;
  constexpr float kPi = 3.14159265358979f;
  switch (cb.key.kind) {
    case ShapeKind::kBox:
      return 8 * d.x * d.y * d.z;
    case ShapeKind::kSphere:
      return 4.0f / 3.0f * kPi * d.x * d.x * d.x;
    case ShapeKind::kCapsule:
      // Cylinder plus the two caps as one sphere: radius 0.5 and half length 0.5 give about 0.785
      // + 0.524 = 1.309.
      return kPi * d.x * d.x * 2 * d.y + 4.0f / 3.0f * kPi * d.x * d.x * d.x;
    case ShapeKind::kMesh:
    case ShapeKind::kConvex: {
      btVector3 lo, hi;
      cb.shape->getAabb(btTransform::getIdentity(), lo, hi);
      const btVector3 e = hi - lo;
      return std::max<float>(0, e.x() * e.y() * e.z());
    }
    case ShapeKind::kNone:
      break;
  }
  return 0;
}

}  // namespace engine
