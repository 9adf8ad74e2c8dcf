#pragma once
// Transform: local position, rotation and scale, a parent and ordered children. World values
// are derived through the parent chain and cached until something above changes.
//
// Subtree stamp: subtreeVersion() changes whenever the object's subtree changes shape (see
// there), so a cache built from a subtree can tell it is still current in one comparison.
//
// Change hook: one system may watch a Transform (SetChangeHook). The hook is called when the
// world placement may have changed: by every setter and reparenting on this object, and when an
// ancestor changes while this object's cached world values were clean. So a watcher must read
// the world values (localToWorldMatrix) after each call, which cleans them, or it may miss the
// next change above; in exchange an unmoved object costs the watcher nothing.
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/math.h"

namespace engine {

class Transform final : public Component {
 public:
  using Super = Component;
  static const TypeInfo& StaticType();
  static TypeInfo BuildType();  // the reflection table, defined by BH_REFLECT
  const TypeInfo& Type() const override;

  Vector3 localPosition() const { return localPosition_; }
  Quaternion localRotation() const { return localRotation_; }
  Vector3 localScale() const { return localScale_; }
  void SetLocalPosition(const Vector3& p);
  void SetLocalRotation(const Quaternion& q);
  void SetLocalScale(const Vector3& s);
  Vector3 localEulerAngles() const { return math::ToEuler(localRotation_); }
  void SetLocalEulerAngles(const Vector3& degrees) { SetLocalRotation(math::Euler(degrees)); }

  Vector3 position() const;
  Quaternion rotation() const;
  void SetPosition(const Vector3& p);
  void SetRotation(const Quaternion& q);
  void SetPositionAndRotation(const Vector3& p, const Quaternion& q);
  Vector3 eulerAngles() const { return math::ToEuler(rotation()); }
  void SetEulerAngles(const Vector3& degrees) { SetRotation(math::Euler(degrees)); }
  /// Product of the local scales up the chain.
  Vector3 lossyScale() const;

  Vector3 forward() const { return rotation() * math::kForward; }
  Vector3 up() const { return rotation() * math::kUp; }
  Vector3 right() const { return rotation() * math::kRight; }

  const Matrix4& localToWorldMatrix() const;
  Matrix4 worldToLocalMatrix() const;
  Vector3 TransformPoint(const Vector3& p) const;
  Vector3 InverseTransformPoint(const Vector3& p) const;
  /// Rotation only.
  Vector3 TransformDirection(const Vector3& d) const { return rotation() * d; }
  Vector3 InverseTransformDirection(const Vector3& d) const;
  /// Rotation and scale.
  Vector3 TransformVector(const Vector3& v) const;

  /// Rotates by Euler degrees about the object's own axes.
  void Rotate(const Vector3& eulerDegrees);
  void Translate(const Vector3& worldDelta) { SetPosition(position() + worldDelta); }

  Transform* parent() const { return parent_; }
  /// Reparents. keepWorld keeps the world placement; otherwise the local values stay.
  /// A parent inside this object's own subtree is refused with an error line.
  void SetParent(Transform* parent, bool keepWorld = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const { return children_[index]; }
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling();
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  Transform* root();
  bool IsChildOf(const Transform& ancestor) const;
  /// Descendant by a "/"-separated path of names, or nullptr.
  Transform* Find(std::string_view path) const;

  using ChangeHook = void (*)(void* token);
  /// Sets (or with nullptr clears) the one hook told of placement changes; see above.
  void SetChangeHook(ChangeHook hook, void* token) {
    hook_ = hook;
    hookToken_ = hook ? token : nullptr;
  }
  void* changeHookToken() const { return hookToken_; }

  /// Changes whenever this object's subtree (the object included) changes shape: an object in
  /// it created, copied in, queued for destruction or destroyed, reparented (in or out),
  /// reordered among its siblings, activated or deactivated; a component in it added, enabled,
  /// disabled, queued for destruction or destroyed. Placement and field values are not part of
  /// it. Stamps never repeat within a World (a new object starts with a fresh one), so a cache
  /// that keeps (object, stamp) pairs notices any change below the object, even if a destroyed
  /// object's memory is reused.
  uint64_t subtreeVersion() const { return subtreeVersion_; }

 private:
  friend class World;
  friend class GameObject;
  friend class ObjectRegistry;
  friend class Activation;
  friend class Destruction;
  friend class TreeCopier;
  void MarkDirty();
  /// Gives this object and every ancestor a new subtree stamp.
  void SubtreeChanged();

  Vector3 localPosition_{0, 0, 0};
  Quaternion localRotation_{1, 0, 0, 0};
  Vector3 localScale_{1, 1, 1};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  mutable Matrix4 world_{1.0f};
  mutable Quaternion worldRotation_{1, 0, 0, 0};
  mutable bool dirty_ = true;
  ChangeHook hook_ = nullptr;
  void* hookToken_ = nullptr;
  uint64_t subtreeVersion_ = 0;
};

}  // namespace engine

#include "engine/core/game_object.h"
