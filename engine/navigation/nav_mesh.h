#pragma once
// A navigation mesh: walkable polygons built with Recast from triangles, searched with Detour.
// No components and no World: NavMeshSurface builds one from a scene's colliders, tests and
// benchmarks build one from triangles directly.
//
//   NavMeshGeometry geo;
//   geo.AddBox(groundMatrix);                      // any triangles in world space
//   std::string error;
//   std::unique_ptr<NavMesh> mesh = NavMesh::Build(geo, NavMeshSettings{}, error);
//   NavPoint from, to;
//   if (mesh && mesh->FindNearest(a, kHalf, from) && mesh->FindNearest(b, kHalf, to))
//     int n = mesh->FindPath(from, to, corners, kMaxCorners);   // corners[n-1] is the end
//
// Units are world units, angles degrees. Queries do not allocate (the mesh keeps its scratch
// buffers), so one mesh serves one thread at a time. Paths are at most kMaxPathPolygons
// polygons long; a longer or unreachable path ends at the reachable point nearest the goal.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/math.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;

namespace engine {

struct NavMeshSettings {
  /// Voxel size across and up, units. Smaller is finer and slower to build.
  float cellSize = 0.25f;
  float cellHeight = 0.1f;
  /// The walking agent: its clearance, its radius (the mesh keeps this far from walls and
  /// ledges), the highest step it climbs and the steepest slope it walks, degrees.
  float agentHeight = 2.0f;
  float agentRadius = 0.5f;
  float agentMaxClimb = 0.4f;
  float agentMaxSlope = 45.0f;
  /// Islands smaller than this many cells across are dropped.
  float minRegionSize = 4.0f;
};

/// World-space triangles to build from.
struct NavMeshGeometry {
  std::vector<float> vertices;  // x, y, z per vertex
  std::vector<int> triangles;   // three vertex indices per triangle, counter-clockwise from above

  int vertexCount() const { return static_cast<int>(vertices.size() / 3); }
  int triangleCount() const { return static_cast<int>(triangles.size() / 3); }
  int AddVertex(const Vector3& v);
  void AddTriangle(int a, int b, int c);
  /// The unit cube (−0.5..0.5 on each axis) placed by `localToWorld`.
  void AddBox(const Matrix4& localToWorld);
  void Clear();
};

/// A point on the mesh and the polygon it lies on.
struct NavPoint {
  Vector3 position{0, 0, 0};
  uint64_t polygon = 0;  // 0: none
};

class NavMesh {
 public:
  static constexpr int kMaxPathPolygons = 512;

  ~NavMesh();
  NavMesh(const NavMesh&) = delete;
  NavMesh& operator=(const NavMesh&) = delete;

  /// Builds the mesh, or returns nullptr and says why in `error` (no triangles, nothing
  /// walkable, Recast or Detour failing).
  static std::unique_ptr<NavMesh> Build(const NavMeshGeometry& geometry,
                                        const NavMeshSettings& settings, std::string& error);

  /// The mesh point nearest `position` within the box ±`halfExtents`; false when none.
  bool FindNearest(const Vector3& position, const Vector3& halfExtents, NavPoint& out) const;
  /// The corners of the shortest path from `start` to `end` (start excluded, the path's end
  /// included), at most `maxCorners` of them; returns how many. `partial` tells whether the
  /// path ends short of `end` (unreachable or too long). 0 when either point has no polygon.
  int FindPath(const NavPoint& start, const NavPoint& end, Vector3* corners, int maxCorners,
               bool* partial = nullptr) const;
  /// Slides from `from` toward `to` over the mesh surface, stopping at its edges; the result
  /// lies on the mesh, at the surface height.
  NavPoint MoveAlongSurface(const NavPoint& from, const Vector3& to) const;
  /// Whether `polygon` is a polygon of this mesh.
  bool IsValid(uint64_t polygon) const;

  int polygonCount() const { return polygonCount_; }
  const NavMeshSettings& settings() const { return settings_; }
  /// Bounds of the walkable surface.
  Vector3 boundsMin() const { return boundsMin_; }
  Vector3 boundsMax() const { return boundsMax_; }

 private:
  NavMesh();

  dtNavMesh* mesh_ = nullptr;
  dtNavMeshQuery* query_ = nullptr;
  std::unique_ptr<dtQueryFilter> filter_;
  NavMeshSettings settings_;
  int polygonCount_ = 0;
  Vector3 boundsMin_{0, 0, 0}, boundsMax_{0, 0, 0};
  // Scratch for queries, so that they do not allocate.
  mutable std::vector<unsigned int> path_;  // Detour polygon refs
  mutable std::vector<float> straight_;
};

}  // namespace engine
