/*
 * Turns the scene's colliders into one list of world-space triangles and has NavMesh::Build make a
 * mesh of them, once on waking and again on request. Each build starts from an empty list and
 * replaces the mesh, whether or not it succeeds. The build count then tells agents that the
 * polygons they hold are out of date.
 */
#include "engine/navigation/nav_mesh_surface.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

namespace engine {

BH_REFLECT(NavMeshSurface) {
  // Before the game's components wake, so that their Awake and Start find the mesh.
  return TypeBuilder<NavMeshSurface>("NavMeshSurface")
      .Order(-900)
      .Field<&NavMeshSurface::layerMask>("layerMask")
      .Field<&NavMeshSurface::agentRadius>("agentRadius")
      .Field<&NavMeshSurface::agentHeight>("agentHeight")
      .Field<&NavMeshSurface::agentMaxClimb>("agentMaxClimb")
      .Field<&NavMeshSurface::agentMaxSlope>("agentMaxSlope")
      .Field<&NavMeshSurface::cellSize>("cellSize")
      .Field<&NavMeshSurface::cellHeight>("cellHeight")
      .Operation("BuildNavMesh", &NavMeshSurface::Rebuild)
      .Build();
}

namespace {

/// A box of `size` around `center` in the collider's local space, placed in the world.
Matrix4 BoxMatrix(const Transform& t, const Vector3& center, const Vector3& size) {
  // Read from right to left: the unit cube is scaled to `size`, moved to `center`, then placed by
  // the object's transform. Swapping the first two would scale the center offset as well.
  Matrix4 m = glm::translate(t.localToWorldMatrix(), center);
  return glm::scale(m, size);
}

void AddCollider(const Collider& c, NavMeshGeometry& geo) {
  const Transform& t = c.transform();
  if (const auto* box = dynamic_cast<const BoxCollider*>(&c)) {
    geo.AddBox(BoxMatrix(t, c.center(), box->size()));
  } else if (const auto* mesh = dynamic_cast<const MeshCollider*>(&c)) {
    // The collider's indices start at 0, but the list may already hold other colliders' vertices.
    // With 8 there, triangle 0, 1, 2 is added as 8, 9, 10.
    const int base = geo.vertexCount();
    const int n = static_cast<int>(mesh->vertices.size());
    for (const Vector3& v : mesh->vertices)
      geo.AddVertex(t.TransformPoint(v));
    // The bound i + 2 leaves out an incomplete triple at the end of the index list.
    for (size_t i = 0; i + 2 < mesh->indices.size(); i += 3) {
      const int a = mesh->indices[i], b = mesh->indices[i + 1], d = mesh->indices[i + 2];
      if (a < 0 || b < 0 || d < 0 || a >= n || b >= n || d >= n) continue;  // physics logs it
      // Our meshes wind counter-clockwise seen from outside, as Recast expects.
      geo.AddTriangle(base + a, base + b, base + d);
    }
  } else if (const auto* sphere = dynamic_cast<const SphereCollider*>(&c)) {
    const float d = 2 * sphere->radius();
    geo.AddBox(BoxMatrix(t, c.center(), Vector3(d, d, d)));
  } else if (const auto* capsule = dynamic_cast<const CapsuleCollider*>(&c)) {
    const float d = 2 * capsule->radius();
    Vector3 size(d, d, d);
    const int axis =
        capsule->direction() >= 0 && capsule->direction() <= 2 ? capsule->direction() : 1;
    // The height counts the round ends, so it is at least the diameter: radius 0.5 and height 2
    // along y give a box of 1 × 2 × 1, while height 0.6 is raised to 1. A direction outside 0 to 2
    // is taken as y.
    size[axis] = std::max(capsule->height(), d);
    geo.AddBox(BoxMatrix(t, c.center(), size));
  }
}

}  // namespace

void NavMeshSurface::Awake() {
  BuildNavMesh();
}

void NavMeshSurface::CollectGeometry() {
  geometry_.Clear();
  world().ForEachObject(
      [this](GameObject& object) {
        for (Collider* c : object.GetComponents<Collider>()) {
          if (!c->enabled() || c->isTrigger() || c->layer() < 0 || c->layer() >= kLayerCount ||
              !layerMask.Contains(c->layer()))
            continue;
          if (object.GetComponentInParent<Rigidbody>()) continue;  // moves: not ground
          AddCollider(*c, geometry_);
        }
      },
      false);
}

bool NavMeshSurface::BuildNavMesh() {
  CollectGeometry();
  NavMeshSettings s;
  s.agentRadius = agentRadius;
  s.agentHeight = agentHeight;
  s.agentMaxClimb = agentMaxClimb;
  s.agentMaxSlope = agentMaxSlope;
  s.cellSize = cellSize;
  s.cellHeight = cellHeight;
  std::string error;
  mesh_ = NavMesh::Build(geometry_, s, error);
  // Counted for failed builds too, since the assignment above has already dropped the previous
  // mesh. After a failure navMesh() returns nullptr, and agents that stood on the old mesh are no
  // longer placed.
  ++buildCount_;
  if (!mesh_) {
    log::Error("navigation: NavMeshSurface on '{0}': cannot build a navigation mesh: {1}",
               gameObject().Name(), error);
    return false;
  }
  return true;
}

}  // namespace engine
