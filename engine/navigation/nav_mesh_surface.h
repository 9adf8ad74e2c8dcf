#pragma once
// NavMeshSurface: builds the navigation mesh of a scene from its static solid colliders when it
// wakes (at load), for NavMeshAgents to walk on.
//
// Every enabled, non-trigger collider on an active object whose layer is in `layerMask` and
// that does not move with a Rigidbody (on its object or an ancestor) is part of the ground:
// boxes and meshes with their exact triangles, spheres and capsules as their bounding boxes.
// Surfaces flatter than agentMaxSlope are walkable; everything else on those layers (walls,
// props, the sides of raised ground) blocks, and the mesh keeps agentRadius away from it and
// from every ledge. Put the surface on any object, usually the level root; it does not look at
// its own Transform.
//
// A surface that finds no walkable ground logs one line naming its object and has no mesh
// (agents then say they are off the mesh). BuildNavMesh rebuilds on demand (after moving
// ground in code); agents on it find their place again at their next update.
#include <memory>

#include "engine/core/component.h"
#include "engine/core/type_info.h"
#include "engine/navigation/nav_mesh.h"
#include "engine/physics/physics.h"

namespace engine {

class NavMeshSurface : public Component {
  BH_OBJECT(NavMeshSurface, Component)

  /// Layers whose colliders make up the ground and its obstacles.
  LayerMask layerMask{kAllLayers};
  /// Units: the walking agent's size and reach, see NavMeshSettings.
  float agentRadius = 0.5f;
  float agentHeight = 2.0f;
  float agentMaxClimb = 0.4f;
  /// Degrees.
  float agentMaxSlope = 45.0f;
  /// Voxel size, units: smaller follows the ground closer and builds slower.
  float cellSize = 0.25f;
  float cellHeight = 0.1f;

  /// Collects the ground and builds the mesh now; false (with one error line) when it cannot.
  bool BuildNavMesh();
  /// The built mesh, or nullptr.
  const NavMesh* navMesh() const { return mesh_.get(); }
  /// Increases with every build, so agents notice a rebuilt mesh.
  int buildCount() const { return buildCount_; }
  /// The triangles of the last build.
  const NavMeshGeometry& geometry() const { return geometry_; }

  /// BuildNavMesh for scene wiring (operations return nothing).
  void Rebuild() { BuildNavMesh(); }

  void Awake() override;

 private:
  void CollectGeometry();

  std::unique_ptr<NavMesh> mesh_;
  NavMeshGeometry geometry_;
  int buildCount_ = 0;
};

}  // namespace engine
