/*
 * Keeps local placement per node and derives world values lazily through the parent chain. Setters
 * store a local value and mark the subtree dirty; reading the world matrix or rotation recomputes
 * dirty nodes, parents first, and caches the result. World-space setters convert into the parent's
 * space and then use the local ones. Reparenting and reordering edit the parent's child list, or
 * the registry's root list, and restamp the ancestors.
 */
#include "engine/core/transform.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/type_info.h"
#include "engine/core/world.h"
#include "engine/log/log.h"

namespace engine {

BH_REFLECT(Transform) {
  return TypeBuilder<Transform>("Transform").Build();
}
const TypeInfo& Transform::Type() const {
  return StaticType();
}

void Transform::MarkDirty() {
  // A dirty node's descendants are dirty already: a node is only cleaned after its parent.
  if (dirty_) return;
  // Set before the hook runs, so a hook that reads the matrix gets a recomputed one instead of the
  // old cache.
  dirty_ = true;
  if (hook_) hook_(hookToken_);
  for (Transform* c : children_)
    c->MarkDirty();
}

// One stamp is shared by the whole chain up to the root. Siblings and descendants keep theirs, as
// their own subtrees did not change.
void Transform::SubtreeChanged() {
  const uint64_t stamp = world().objects_.NextSequence();
  for (Transform* t = this; t; t = t->parent_)
    t->subtreeVersion_ = stamp;
}

void Transform::SetLocalPosition(const Vector3& p) {
  localPosition_ = p;
  dirty_ = false;  // force the walk: children may be clean
  MarkDirty();
}

void Transform::SetLocalRotation(const Quaternion& q) {
  localRotation_ = glm::normalize(q);
  // Also lets the hook run when this node was already dirty, since MarkDirty returns early on a
  // set flag.
  dirty_ = false;
  MarkDirty();
}

void Transform::SetLocalScale(const Vector3& s) {
  localScale_ = s;
  dirty_ = false;
  MarkDirty();
}

const Matrix4& Transform::localToWorldMatrix() const {
  if (dirty_) {
    Matrix4 local = glm::translate(Matrix4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                    glm::scale(Matrix4(1.0f), localScale_);
    if (parent_) {
      world_ = parent_->localToWorldMatrix() * local;
      // Composed from quaternions rather than taken from the matrix, whose axes also carry scale.
      worldRotation_ = glm::normalize(parent_->rotation() * localRotation_);
    } else {
      world_ = local;
      worldRotation_ = localRotation_;
    }
    dirty_ = false;
  }
  return world_;
}

Matrix4 Transform::worldToLocalMatrix() const {
  return glm::inverse(localToWorldMatrix());
}

Vector3 Transform::position() const {
  return Vector3(localToWorldMatrix()[3]);
}

Quaternion Transform::rotation() const {
  // Called for its side effect: it refreshes worldRotation_ when the node is dirty.
  localToWorldMatrix();
  return worldRotation_;
}

void Transform::SetPosition(const Vector3& p) {
  SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

void Transform::SetRotation(const Quaternion& q) {
  // Solves parent * local = q for the local rotation.
  SetLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
  SetPosition(p);
  SetRotation(q);
}

Vector3 Transform::lossyScale() const {
  return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

Vector3 Transform::TransformPoint(const Vector3& p) const {
  return Vector3(localToWorldMatrix() * Vector4(p, 1.0f));
}

Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
  return Vector3(worldToLocalMatrix() * Vector4(p, 1.0f));
}

Vector3 Transform::InverseTransformDirection(const Vector3& d) const {
  return glm::inverse(rotation()) * d;
}

Vector3 Transform::TransformVector(const Vector3& v) const {
  return Vector3(localToWorldMatrix() * Vector4(v, 0.0f));
}

void Transform::Rotate(const Vector3& eulerDegrees) {
  SetLocalRotation(localRotation_ * math::Euler(eulerDegrees));
}

bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &ancestor) return true;
  return false;
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_)
    t = t->parent_;
  return t;
}

void Transform::SetParent(Transform* parent, bool keepWorld) {
  if (parent == parent_) return;
  if (parent && parent->IsChildOf(*this)) {
    log::Error("scene: cannot put {0} under its own descendant {1}", Name(), parent->Name());
    return;
  }
  World& w = world();
  // World values and the scene are read before unlinking, since they depend on the old parent
  // chain.
  const Vector3 wp = position();
  const Quaternion wr = rotation();
  const Vector3 ws = lossyScale();
  const SceneId scene = gameObject().scene();
  SubtreeChanged();  // the old ancestors lose a subtree; OnActiveChanged stamps the new ones

  auto& oldList = parent_ ? parent_->children_ : w.objects_.roots();
  oldList.erase(std::remove(oldList.begin(), oldList.end(), this), oldList.end());
  parent_ = parent;
  if (parent_) {
    parent_->children_.push_back(this);
  } else {
    w.objects_.roots().push_back(this);
    gameObject().scene_ = scene;
  }

  // The fields are written directly, so the single MarkDirty below covers all three values.
  if (keepWorld) {
    if (parent_) {
      localPosition_ = parent_->InverseTransformPoint(wp);
      localRotation_ = glm::normalize(glm::inverse(parent_->rotation()) * wr);
      Vector3 ps = parent_->lossyScale();
      // A world scale of 6 under a parent scale of 2 gives 3. An axis where the parent is 0 keeps
      // the world value, avoiding a division by zero.
      localScale_ = {ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                     ps.z != 0 ? ws.z / ps.z : ws.z};
    } else {
      localPosition_ = wp;
      localRotation_ = wr;
      localScale_ = ws;
    }
  }
  dirty_ = false;
  MarkDirty();
  w.OnActiveChanged(gameObject());
}

int Transform::GetSiblingIndex() const {
  const auto& list = parent_ ? parent_->children_ : world().objects_.roots();
  auto it = std::find(list.begin(), list.end(), this);
  return static_cast<int>(it - list.begin());
}

void Transform::SetSiblingIndex(int index) {
  auto& list = parent_ ? parent_->children_ : world().objects_.roots();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  // The list is already one shorter here: with three siblings, index 10 becomes 2, the last place.
  index = std::clamp(index, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + index, this);
  SubtreeChanged();
}

void Transform::SetAsLastSibling() {
  SetSiblingIndex(static_cast<int>(1u << 30));
}

// Resolves one name per turn, taking the first child that matches: "a/b" looks for a here, then b
// below it. An empty path returns this transform.
Transform* Transform::Find(std::string_view path) const {
  const Transform* t = this;
  while (!path.empty() && t) {
    size_t slash = path.find('/');
    std::string_view name = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    const Transform* next = nullptr;
    for (Transform* c : t->children_)
      if (c->Name() == name) {
        next = c;
        break;
      }
    t = next;
  }
  return const_cast<Transform*>(t);
}

}  // namespace engine
