/*
 * Ties collider components to the physics system and answers two queries about them. The lifecycle
 * hooks register and unregister the collider, while the setters and validation go through
 * FieldsChanged, which tells the system only if the collider has a `body`. Bounds come from the
 * fields and the transform alone, so they can be asked for whether or not the collider is
 * registered.
 */
#include "engine/physics/collider.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/physics_state.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"

namespace engine {

BH_REFLECT(Collider) {
  return TypeBuilder<Collider>("Collider")
      .Field<&Collider::isTrigger_>("isTrigger")
      .Field<&Collider::layer_>("layer")
      .Field<&Collider::center_>("center")
      .Build();
}

BH_REFLECT(BoxCollider) {
  return TypeBuilder<BoxCollider>("BoxCollider").Field<&BoxCollider::size_>("size").Build();
}

BH_REFLECT(SphereCollider) {
  return TypeBuilder<SphereCollider>("SphereCollider")
      .Field<&SphereCollider::radius_>("radius")
      .Build();
}

BH_REFLECT(CapsuleCollider) {
  return TypeBuilder<CapsuleCollider>("CapsuleCollider")
      .Field<&CapsuleCollider::radius_>("radius")
      .Field<&CapsuleCollider::height_>("height")
      .Field<&CapsuleCollider::direction_>("direction")
      .Build();
}

BH_REFLECT(MeshCollider) {
  return TypeBuilder<MeshCollider>("MeshCollider")
      .Field<&MeshCollider::vertices>("vertices")
      .Field<&MeshCollider::indices>("indices")
      .Field<&MeshCollider::convex_>("convex")
      .Build();
}

Collider::~Collider() {
  if (body) body->system->Unregister(*this);
}

void Collider::OnEnable() {
  PhysicsSystem::Of(world()).Register(*this);
}

void Collider::OnDisable() {
  if (body) body->system->Unregister(*this);
}

void Collider::OnDestroy() {
  if (body) body->system->Unregister(*this);
}

void Collider::FieldsChanged() {
  if (body) body->system->ColliderChanged(*body);
}

Rigidbody* Collider::attachedRigidbody() const {
  // A registered collider reports the body the physics attached it to. Otherwise the search climbs
  // from its own object, and the nearest active, enabled Rigidbody wins.
  if (body) return body->attached ? body->attached->component : nullptr;
  for (const GameObject* go = &gameObject(); go; go = go->ParentObject())
    for (const auto& c : go->components())
      if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && rb->isActiveAndEnabled()) return rb;
  return nullptr;
}

void Collider::GetBounds(Vector3& min, Vector3& max) const {
  const Transform& t = transform();
  min = max = t.TransformPoint(center_);
  auto grow = [&](const Vector3& p) {
    min = glm::min(min, p);
    max = glm::max(max, p);
  };
  const Vector3 s = glm::abs(t.lossyScale());
  if (auto* box = dynamic_cast<const BoxCollider*>(this)) {
    const Vector3 h = box->size() * 0.5f;
    // The bits of i pick the signs, so i = 5 is the corner (+x, -y, +z). All eight are needed,
    // since rotation can make any of them the extreme.
    for (int i = 0; i < 8; ++i)
      grow(t.TransformPoint(center_ +
                            Vector3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z)));
  } else if (auto* sphere = dynamic_cast<const SphereCollider*>(this)) {
    const float r = std::abs(sphere->radius()) * std::max({s.x, s.y, s.z});
    min -= Vector3(r);
    max += Vector3(r);
  } else if (auto* capsule = dynamic_cast<const CapsuleCollider*>(this)) {
    const int a = std::clamp(capsule->direction(), 0, 2);
    const float r = std::abs(capsule->radius()) * std::max(s[(a + 1) % 3], s[(a + 2) % 3]);
    // Half the straight part between the caps: height 2 and radius 0.5 at scale 1 give 0.5. A
    // capsule shorter than its diameter gives 0 and is bounded as a sphere.
    const float half = std::max(0.0f, std::abs(capsule->height()) * s[a] * 0.5f - r);
    Vector3 axis(0);
    axis[a] = 1;
    // At this point `min` still holds the transformed centre set at the top.
    const Vector3 c = min;
    const Vector3 d = t.rotation() * axis * half;
    min = glm::min(c - d, c + d) - Vector3(r);
    max = glm::max(c - d, c + d) + Vector3(r);
  } else if (auto* mesh = dynamic_cast<const MeshCollider*>(this)) {
    bool first = true;
    for (const Vector3& v : mesh->vertices) {
      const Vector3 p = t.TransformPoint(v);
      // The first vertex replaces the centre point, which need not lie within the mesh. A mesh
      // without vertices keeps that point as its bounds.
      if (first) min = max = p;
      first = false;
      grow(p);
    }
  }
}

}  // namespace engine
