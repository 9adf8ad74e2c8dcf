/*
 * Keeps a simulated point on a navigation mesh (place_), moves it along planned corners and writes
 * the object's transform from it. Placement comes first: it fixes the surface, its build count and
 * the polygon that planning and walking start from. The path is the part of a fixed array from
 * cornerIndex_ up to cornerCount_, so passing a corner raises the index and arriving makes the two
 * equal. When the surface is rebuilt the placement goes stale, and Update places the agent again
 * before it plans or walks.
 */
#include "engine/navigation/nav_mesh_agent.h"

#include <cmath>

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/navigation/nav_mesh_surface.h"
#include "engine/physics/physics_system.h"

namespace engine {

BH_REFLECT(NavMeshAgent) {
  return TypeBuilder<NavMeshAgent>("NavMeshAgent")
      .Field<&NavMeshAgent::speed>("speed")
      .Field<&NavMeshAgent::angularSpeed>("angularSpeed")
      .Field<&NavMeshAgent::stoppingDistance>("stoppingDistance")
      .Field<&NavMeshAgent::baseOffset>("baseOffset")
      .Field<&NavMeshAgent::placementReach>("placementReach")
      .Field<&NavMeshAgent::target>("target")
      .Field<&NavMeshAgent::repathDistance>("repathDistance")
      .Field<&NavMeshAgent::updatePosition>("updatePosition")
      .Field<&NavMeshAgent::updateRotation>("updateRotation")
      .Operation("ResetPath", &NavMeshAgent::ResetPath)
      .Build();
}

namespace {

// A corner counts as passed within this distance (units, measured across).
constexpr float kCornerReach = 0.05f;

/// The mesh's heights are whole voxels (up to one cell height off); the ground collider under
/// the point gives the exact height.
float GroundHeight(const World& world, const NavMeshSurface& surface, const NavMesh& mesh,
                   const Vector3& at) {
  const PhysicsSystem* physics = PhysicsSystem::Find(world);
  if (!physics) return at.y;
  // With a climb of 0.4 and a cell height of 0.1 the ray starts 0.5 above the point and ends 0.5
  // below it. A miss keeps the mesh height.
  const float reach = mesh.settings().agentMaxClimb + mesh.settings().cellHeight;
  RaycastHit hit;
  if (physics->Raycast(at + Vector3(0, reach, 0), Vector3(0, -1, 0), hit, 2 * reach,
                       surface.layerMask))
    return hit.point.y;
  return at.y;
}

float FlatDistance(const Vector3& a, const Vector3& b) {
  const float dx = a.x - b.x, dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

}  // namespace

const NavMeshSurface* NavMeshAgent::surface() const {
  return surface_.Get();
}

const NavMesh* NavMeshAgent::Mesh() const {
  const NavMeshSurface* s = surface_.Get();
  return s ? s->navMesh() : nullptr;
}

bool NavMeshAgent::isOnNavMesh() const {
  const NavMesh* mesh = Mesh();
  // A polygon id belongs to one build, so the count is compared as well: an old id could happen to
  // be valid in a new mesh. A non-null mesh also proves that surface_ can be dereferenced.
  return mesh && surface_->buildCount() == surfaceBuild_ && mesh->IsValid(place_.polygon);
}

bool NavMeshAgent::PlaceAt(const Vector3& position) {
  const Vector3 feet = position - Vector3(0, baseOffset, 0);
  const Vector3 reach(placementReach, placementReach, placementReach);
  // The nearest point over all surfaces' meshes; the search list is rare work (placement).
  float best = INFINITY;
  for (NavMeshSurface* s : world().FindObjectsOfType<NavMeshSurface>()) {
    const NavMesh* mesh = s->navMesh();
    NavPoint p;
    if (!mesh || !mesh->FindNearest(feet, reach, p)) continue;
    const float d = math::Distance(p.position, feet);
    if (d < best) {
      best = d;
      surface_ = s;
      surfaceBuild_ = s->buildCount();
      place_ = p;
    }
  }
  // Still infinite: no surface has a mesh point in reach. The flag keeps the error to one line
  // until a placement succeeds or Warp clears it.
  if (best == INFINITY) {
    surface_ = nullptr;
    place_ = NavPoint{};
    if (!offMeshLogged_)
      log::Error(
          "navigation: NavMeshAgent on '{0}': not on a navigation mesh at ({1}, {2}, {3}); "
          "it stays put",
          gameObject().Name(), position.x, position.y, position.z);
    offMeshLogged_ = true;
    return false;
  }
  offMeshLogged_ = false;
  return true;
}

bool NavMeshAgent::EnsurePlaced() {
  if (isOnNavMesh()) return true;
  // The corners belong to the lost placement. wantsPath_ and destination_ stay, so Update can plan
  // to the same goal again.
  cornerCount_ = cornerIndex_ = 0;
  return PlaceAt(transform().position());
}

bool NavMeshAgent::Warp(const Vector3& position) {
  ResetPath();
  offMeshLogged_ = false;
  if (!PlaceAt(position)) return false;
  Vector3 feet = place_.position;
  // place_ keeps the mesh's own height for later queries; only the object gets the collider's
  // height.
  feet.y = GroundHeight(world(), *surface_, *Mesh(), feet);
  transform().SetPosition(feet + Vector3(0, baseOffset, 0));
  return true;
}

bool NavMeshAgent::SetDestination(const Vector3& goal) {
  // Asked again for the goal it is walking to (a steering owner does so every frame): keep the
  // path.
  if (wantsPath_ && hasPath() && isOnNavMesh() && math::Equal(goal, plannedFor_)) return true;
  destination_ = goal;
  // Set before placement is tried, so that after a failure Update keeps trying and then plans to
  // this goal.
  wantsPath_ = true;
  if (!EnsurePlaced()) {
    cornerCount_ = cornerIndex_ = 0;
    return false;
  }
  return Plan();
}

void NavMeshAgent::ResetPath() {
  wantsPath_ = false;
  cornerCount_ = cornerIndex_ = 0;
  partial_ = false;
}

// Needs a placed agent, as the mesh pointer is used unchecked. plannedFor_ is recorded even when
// the search fails, so a followed target that stands still does not cause a new search every
// frame.
bool NavMeshAgent::Plan() {
  const NavMesh* mesh = Mesh();
  cornerCount_ = cornerIndex_ = 0;
  partial_ = false;
  plannedFor_ = destination_;
  const float r = std::max(placementReach, mesh->settings().agentHeight);
  NavPoint goal;
  if (!mesh->FindNearest(destination_, Vector3(r, r, r), goal)) {
    // Far off the mesh: head for the point of the mesh nearest its projection down.
    const Vector3 wide(1e4f, 1e4f, 1e4f);
    if (!mesh->FindNearest(destination_, wide, goal)) return false;
  }
  cornerCount_ = mesh->FindPath(place_, goal, corners_.data(), kMaxCorners, &partial_);
  // FindPath measures against the snapped goal, not the asked one. With r = 2 and a destination 5
  // units off the mesh, a path that fully reaches the snapped point is still partial.
  if (goal.polygon != 0 && math::Distance(goal.position, destination_) > r) partial_ = true;
  PassReachedCorners();
  return cornerCount_ > 0;
}

Vector3 NavMeshAgent::steeringTarget() const {
  return hasPath() ? corners_[cornerIndex_] : place_.position;
}

float NavMeshAgent::remainingDistance() const {
  if (!hasPath()) return 0;
  float d = math::Distance(place_.position, corners_[cornerIndex_]);
  for (int i = cornerIndex_ + 1; i < cornerCount_; ++i)
    d += math::Distance(corners_[i - 1], corners_[i]);
  return d;
}

void NavMeshAgent::PassReachedCorners() {
  // The last corner is left to the arrival test below, which takes stoppingDistance into account.
  while (hasPath() && cornerIndex_ < cornerCount_ - 1 &&
         FlatDistance(place_.position, corners_[cornerIndex_]) <= kCornerReach)
    ++cornerIndex_;
  if (hasPath() && remainingDistance() <= std::max(stoppingDistance, kCornerReach * 0.5f)) {
    cornerIndex_ = cornerCount_;  // arrived
  }
}

void NavMeshAgent::SetNextPosition(const Vector3& position) {
  if (!isOnNavMesh()) return;
  place_ = Mesh()->MoveAlongSurface(place_, position - Vector3(0, baseOffset, 0));
  PassReachedCorners();
}

void NavMeshAgent::Update() {
  velocity_ = Vector3(0, 0, 0);
  const Transform* followed = target.Get();
  if (!isOnNavMesh()) {
    // Only agents that have something to do look for the mesh (and say when there is none).
    if (!wantsPath_ && !followed) return;
    if (!EnsurePlaced()) return;
    if (wantsPath_) Plan();
  }
  if (followed) {
    const Vector3 goal = followed->position();
    if (!wantsPath_ || math::Distance(goal, plannedFor_) > repathDistance) {
      destination_ = goal;
      wantsPath_ = true;
      Plan();
    }
  }
  if (!hasPath() || !updatePosition) return;

  const NavMesh* mesh = Mesh();
  const float dt = Time::deltaTime();
  float budget = speed * dt;
  const Vector3 start = place_.position;
  Vector3 heading(0, 0, 0);
  // Walk corner to corner; a short leg leaves the rest of the frame's distance to the next.
  while (budget > 0 && hasPath()) {
    const Vector3 corner = corners_[cornerIndex_];
    Vector3 leg = corner - place_.position;
    const float length = math::Magnitude(leg);
    const bool last = cornerIndex_ == cornerCount_ - 1;
    const float stopShort = last ? stoppingDistance : 0.0f;
    const float usable = std::max(0.0f, length - stopShort);
    // At speed 3.5 and a frame of 0.02 s the budget is 0.07: a middle leg of 0.05 is walked whole
    // and 0.02 remains for the next. On a last leg of 0.3 with stoppingDistance 0.25, only 0.05 is
    // usable.
    const float stepLength = std::min(budget, usable);
    if (length > 1e-6f) heading = leg / length;
    const Vector3 wanted = length > 1e-6f ? place_.position + leg * (stepLength / length) : corner;
    const NavPoint moved = mesh->MoveAlongSurface(place_, wanted);
    const float travelled = math::Distance(place_.position, moved.position);
    place_ = moved;
    // Charged by the wanted step, not by the distance slid. Each pass therefore finishes a leg or
    // uses up the budget, so the loop ends even when the mesh's edge holds the agent back.
    budget -= stepLength;
    if (stepLength >= usable) {
      if (last) {
        cornerIndex_ = cornerCount_;  // arrived
      } else {
        ++cornerIndex_;
      }
    } else if (travelled < 1e-6f) {
      Plan();  // blocked at the mesh's edge: a fresh path from here for the next frame
      break;
    }
  }
  // Taken from the movement really made, so sliding along an edge shows as a lower speed. A frame
  // of zero length leaves the velocity at zero.
  if (dt > 0) velocity_ = (place_.position - start) / dt;
  Vector3 feet = place_.position;
  feet.y = GroundHeight(world(), *surface_, *mesh, feet);
  transform().SetPosition(feet + Vector3(0, baseOffset, 0));
  if (updateRotation) {
    const Vector3 flat(heading.x, 0, heading.z);
    // A purely vertical leg, or none walked, gives no direction to face, and normalizing it would
    // divide by about zero.
    if (math::Magnitude(flat) > 1e-4f) {
      const Quaternion want = math::LookRotation(math::Normalize(flat));
      transform().SetRotation(math::RotateTowards(transform().rotation(), want, angularSpeed * dt));
    }
  }
}

}  // namespace engine
