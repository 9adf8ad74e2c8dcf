#pragma once
// Colliders: the shape part of a physics object. A collider on an object with a Rigidbody (on
// itself or an ancestor) moves with that body; without one it is static (or moved by its
// Transform). A trigger collider reports enter and leave instead of colliding, with solid
// colliders and other triggers, but only when at least one of the two rides on a Rigidbody
// (kinematic included): give a volume that code moves a kinematic Rigidbody.
// Switching a collider off (SetEnabled(false)) removes it without a leave report; switching
// it on while overlapping reports an enter.
//
// Fields are read when the collider comes on; later changes (through the setters) of size,
// radius, height, center and the object's scale apply at the next step; a change of isTrigger,
// layer, the capsule's direction or a mesh's `convex` switches the collider off and on (no leave,
// maybe an enter). Mesh vertices and indices are read only when it comes on. Shapes take the
// object's lossy scale (spheres the largest axis; capsules the larger of the two other axes for the
// radius). A convex hull is 1 cm larger than its points (Bullet's margin). Which body a collider
// moves with is decided when it or a body on its object or an ancestor comes on or goes off.
// Wrong fields (negative sizes, layer outside 0..31, broken mesh indices) are logged with the
// object and field, and the collider stays out of the physics until switched on again.
#include "engine/core/component.h"
#include "engine/core/type_info.h"
#include "engine/math/math.h"

namespace engine {

class Rigidbody;
struct ColliderBody;  // the physics module's private state

class Collider : public Component {
  BH_OBJECT(Collider, Component)
  ~Collider() override;

  // Fields: read anywhere, changed through the setters, which tell the physics.
  bool isTrigger() const { return isTrigger_; }
  /// Layer 0..31, matched against layer masks and the collision matrix.
  int layer() const { return layer_; }
  /// Shape offset in the object's local space.
  const Vector3& center() const { return center_; }
  void SetIsTrigger(bool on) { Set(isTrigger_, on); }
  void SetLayer(int layer) { Set(layer_, layer); }
  void SetCenter(const Vector3& center) { Set(center_, center); }

  /// The body this collider moves with, or nullptr for a static collider.
  Rigidbody* attachedRigidbody() const;
  /// World-space bounds of the shape.
  void GetBounds(Vector3& min, Vector3& max) const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnValidate() override { FieldsChanged(); }

  ColliderBody* body = nullptr;  // owned by the physics module

 protected:
  template <class V>
  void Set(V& field, const V& value) {
    if (field == value) return;
    field = value;
    FieldsChanged();
  }
  /// Has a registered collider take its fields at the next step.
  void FieldsChanged();

 private:
  bool isTrigger_ = false;
  int layer_ = 0;
  Vector3 center_{0, 0, 0};
};

class BoxCollider : public Collider {
  BH_OBJECT(BoxCollider, Collider)
  const Vector3& size() const { return size_; }
  void SetSize(const Vector3& size) { Set(size_, size); }

 private:
  Vector3 size_{1, 1, 1};
};

class SphereCollider : public Collider {
  BH_OBJECT(SphereCollider, Collider)
  float radius() const { return radius_; }
  void SetRadius(float radius) { Set(radius_, radius); }

 private:
  float radius_ = 0.5f;
};

class CapsuleCollider : public Collider {
  BH_OBJECT(CapsuleCollider, Collider)
  float radius() const { return radius_; }
  float height() const { return height_; }
  /// Axis: 0 = x, 1 = y, 2 = z.
  int direction() const { return direction_; }
  void SetRadius(float radius) { Set(radius_, radius); }
  void SetHeight(float height) { Set(height_, height); }
  void SetDirection(int axis) { Set(direction_, axis); }

 private:
  float radius_ = 0.5f;
  float height_ = 2.0f;
  int direction_ = 1;
};

/// A static triangle mesh, or a convex hull when `convex`. The points and triangles are read
/// when the collider comes on.
class MeshCollider : public Collider {
  BH_OBJECT(MeshCollider, Collider)
  std::vector<Vector3> vertices;
  std::vector<int> indices;  // three per triangle
  bool convex() const { return convex_; }
  void SetConvex(bool on) { Set(convex_, on); }

 private:
  bool convex_ = false;
};

}  // namespace engine
