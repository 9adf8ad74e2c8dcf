#pragma once
// NavMeshAgent: walks its object along shortest paths on a NavMeshSurface's mesh.
//
//   agent->SetDestination(goal);        // plans at once; false when there is no mesh or path
//   agent->target = someTransform;      // or follow a moving object: re-plans as it moves
//
// Each Update the agent walks `speed` × frame time along its path's corners, sliding over the
// mesh surface (it never leaves the mesh, so it keeps off ledges and out of walls), takes the
// surface height, and turns its forward toward the way it goes by up to `angularSpeed`. It
// stops `stoppingDistance` short of the end; hasPath() is then false. A goal off the mesh or
// out of reach gives a path to the nearest reachable point (pathPartial()).
//
// Driving off: with updatePosition cleared the agent moves only its simulated position
// (nextPosition), which the owner sets after moving the object itself; steeringTarget() is
// the next corner to head for. With updateRotation cleared it does not turn the object.
//
// The agent finds its place on the nearest surface's mesh when it first updates or plans (and
// after that surface is rebuilt). An agent that is not on any mesh logs one line naming its
// object and stays put until a later Warp or SetDestination places it. Per frame the agent
// does not allocate.
#include <array>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/core/type_info.h"
#include "engine/math/math.h"
#include "engine/navigation/nav_mesh.h"

namespace engine {

class NavMeshSurface;

class NavMeshAgent : public Component {
  BH_OBJECT(NavMeshAgent, Component)

  static constexpr int kMaxCorners = 32;

  /// Units per second.
  float speed = 3.5f;
  /// Degrees per second.
  float angularSpeed = 360.0f;
  /// The agent stops this far (units) from the end of its path.
  float stoppingDistance = 0.0f;
  /// Height of the object's origin above the mesh surface, units.
  float baseOffset = 0.0f;
  /// How far (units) the agent looks around its position for the mesh.
  float placementReach = 2.0f;
  /// Optional: followed; the agent re-plans when it moves more than repathDistance (units).
  Ref<Transform> target;
  float repathDistance = 0.25f;
  /// The agent moves / turns its object itself.
  bool updatePosition = true;
  bool updateRotation = true;

  /// Plans a path from the agent's position to `destination`; false when the agent is off the
  /// mesh or no path starts.
  bool SetDestination(const Vector3& destination);
  /// Forgets the path; the agent stands.
  void ResetPath();
  /// Places the agent (and its object) on the mesh point nearest `position`; false when none.
  bool Warp(const Vector3& position);

  /// The goal of the last SetDestination.
  Vector3 destination() const { return destination_; }
  /// The corner the agent heads for (its position when it has no path).
  Vector3 steeringTarget() const;
  /// The simulated position on the mesh.
  Vector3 nextPosition() const { return place_.position; }
  /// Tells the agent its object stands at `position` (used with updatePosition cleared): the
  /// simulated position slides there over the mesh and passes the corners it reaches.
  void SetNextPosition(const Vector3& position);
  bool hasPath() const { return cornerCount_ > cornerIndex_; }
  bool pathPartial() const { return partial_; }
  bool isOnNavMesh() const;
  /// Distance left along the path, units (0 without a path).
  float remainingDistance() const;
  /// Corners of the current path still ahead.
  int cornerCount() const { return cornerCount_ - cornerIndex_; }
  Vector3 corner(int i) const { return corners_[cornerIndex_ + i]; }
  /// Velocity of the last update, units per second.
  Vector3 velocity() const { return velocity_; }
  /// The surface whose mesh the agent stands on, or nullptr.
  const NavMeshSurface* surface() const;

  void Update() override;

 private:
  const NavMesh* Mesh() const;
  bool EnsurePlaced();
  bool PlaceAt(const Vector3& position);
  bool Plan();
  void PassReachedCorners();

  Ref<NavMeshSurface> surface_;
  int surfaceBuild_ = -1;
  NavPoint place_;
  Vector3 destination_{0, 0, 0};
  Vector3 plannedFor_{0, 0, 0};
  bool wantsPath_ = false;
  std::array<Vector3, kMaxCorners> corners_{};
  int cornerCount_ = 0;
  int cornerIndex_ = 0;
  bool partial_ = false;
  bool offMeshLogged_ = false;
  Vector3 velocity_{0, 0, 0};
};

}  // namespace engine
