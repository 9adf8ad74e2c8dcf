/*
 * Builds a walkable mesh from triangles with Recast and answers position and path queries on it
 * with Detour. Build() checks the input, voxelises the triangles, filters and shrinks the walkable
 * area, traces it into polygons and packs these into a single Detour tile. FindNearest() turns a
 * world position into a NavPoint, a position plus polygon reference, which FindPath() and
 * MoveAlongSurface() take as their start. Polygon 0 means no polygon throughout. Queries write
 * into buffers held by the mesh, so they must not run on one NavMesh from two threads at once.
 */
#include "engine/navigation/nav_mesh.h"

#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/Recast.h>

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace engine {

// Detour can be built with 64-bit references; path_ is handed to it directly as an array of
// dtPolyRef, so such a build must stop here.
static_assert(std::is_same_v<dtPolyRef, unsigned int>, "NavMesh keeps Detour refs as unsigned int");

namespace {

// Set on walkable polygons in Build() and required by the query filter; the two must agree.
constexpr unsigned short kWalkableFlag = 1;
constexpr int kMaxStraightCorners = 64;
constexpr int kMaxQueryNodes = 4096;
constexpr int kVertsPerPoly = 6;  // Detour's limit

/// Recast's heightfields, freed in any order on every return path.
struct RecastParts {
  rcHeightfield* solid = nullptr;
  rcCompactHeightfield* compact = nullptr;
  rcContourSet* contours = nullptr;
  rcPolyMesh* polys = nullptr;
  rcPolyMeshDetail* detail = nullptr;
  // Recast's free functions accept null, so a return halfway through Build() frees just what
  // exists by then.
  ~RecastParts() {
    rcFreeHeightField(solid);
    rcFreeCompactHeightfield(compact);
    rcFreeContourSet(contours);
    rcFreePolyMesh(polys);
    rcFreePolyMeshDetail(detail);
  }
};

bool Succeeded(dtStatus status) {
  return dtStatusSucceed(status);
}

}  // namespace

int NavMeshGeometry::AddVertex(const Vector3& v) {
  vertices.push_back(v.x);
  vertices.push_back(v.y);
  vertices.push_back(v.z);
  // The index of the vertex just added, as AddTriangle() expects it.
  return vertexCount() - 1;
}

void NavMeshGeometry::AddTriangle(int a, int b, int c) {
  triangles.push_back(a);
  triangles.push_back(b);
  triangles.push_back(c);
}

// Adds a unit cube centred on the origin, transformed by `m`; scale in the matrix sets the box
// size.
void NavMeshGeometry::AddBox(const Matrix4& m) {
  int base = vertexCount();
  for (int i = 0; i < 8; ++i) {
    // The bits of i pick the corner: bit 0 is x, bit 1 y, bit 2 z. Corner 6 (binary 110) is (−0.5,
    // 0.5, 0.5), and the top face is the four corners with bit 1 set.
    const glm::vec4 local((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f,
                          1.0f);
    AddVertex(Vector3(m * local));
  }
  // Faces wound counter-clockwise seen from outside (Recast takes the top faces as floor).
  static constexpr int kFaces[6][4] = {{2, 6, 7, 3}, {0, 1, 5, 4}, {0, 2, 3, 1},
                                       {4, 5, 7, 6}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  // `base` shifts the corner numbers past vertices already in the list, so several boxes can share
  // one geometry.
  for (const auto& f : kFaces) {
    AddTriangle(base + f[0], base + f[1], base + f[2]);
    AddTriangle(base + f[0], base + f[2], base + f[3]);
  }
}

void NavMeshGeometry::Clear() {
  vertices.clear();
  triangles.clear();
}

NavMesh::NavMesh() : filter_(std::make_unique<dtQueryFilter>()) {
  filter_->setIncludeFlags(kWalkableFlag);
  filter_->setExcludeFlags(0);
  // Sized once and reused, so queries allocate no result buffers. The sizes must match the limits
  // passed to Detour.
  path_.resize(kMaxPathPolygons);
  straight_.resize(kMaxStraightCorners * 3);
}

NavMesh::~NavMesh() {
  // The query holds a pointer to the mesh, so it goes first.
  dtFreeNavMeshQuery(query_);
  dtFreeNavMesh(mesh_);
}

// Returns null and sets `error` on failure; on success `error` is left as it was.
std::unique_ptr<NavMesh> NavMesh::Build(const NavMeshGeometry& geometry, const NavMeshSettings& s,
                                        std::string& error) {
  const int nverts = geometry.vertexCount();
  const int ntris = geometry.triangleCount();
  if (ntris == 0) {
    error = "no ground triangles";
    return nullptr;
  }
  if (s.cellSize <= 0 || s.cellHeight <= 0 || s.agentHeight <= 0 || s.agentRadius < 0) {
    error = "cell sizes and agent height must be above 0";
    return nullptr;
  }
  // Recast reads vertices by these indices without checking them, so this has to come before the
  // first Recast call that takes triangles.
  for (int idx : geometry.triangles)
    if (idx < 0 || idx >= nverts) {
      error = "a triangle index is outside the vertex list";
      return nullptr;
    }

  rcConfig cfg{};
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.agentMaxSlope;
  // Sizes become whole cells, rounded to the strict side: height and radius up, climb down. With
  // 0.3 high cells, an agent height of 2 gives 7 cells and a climb of 0.4 gives 1.
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
  // Edge length is counted in cells, so 12 world units at a cell size of 0.3 is 40.
  cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
  cfg.maxSimplificationError = 1.3f;
  // Recast wants an area in cells, hence the square: a size of 8 gives 64.
  cfg.minRegionArea = static_cast<int>(s.minRegionSize * s.minRegionSize);
  cfg.mergeRegionArea = 400;
  cfg.maxVertsPerPoly = kVertsPerPoly;
  cfg.detailSampleDist = 6.0f * cfg.cs;
  cfg.detailSampleMaxError = 1.0f * cfg.ch;
  rcCalcBounds(geometry.vertices.data(), nverts, cfg.bmin, cfg.bmax);
  // Room above the highest surface for the agent's clearance test.
  cfg.bmax[1] += s.agentHeight;
  // Must follow the change to bmax, or the grid would lack the added headroom.
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

  // false turns off Recast's own logging and timers; failures are reported through `error`.
  rcContext ctx(false);
  RecastParts rc;
  rc.solid = rcAllocHeightfield();
  if (!rc.solid || !rcCreateHeightfield(&ctx, *rc.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax,
                                        cfg.cs, cfg.ch)) {
    error = "the height field could not be made";
    return nullptr;
  }
  // Area 0 means not walkable; the marking step below only sets triangles within the slope limit.
  std::vector<unsigned char> areas(static_cast<size_t>(ntris), 0);
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, geometry.vertices.data(), nverts,
                          geometry.triangles.data(), ntris, areas.data());
  if (std::none_of(areas.begin(), areas.end(), [](unsigned char a) { return a != 0; })) {
    error = "no walkable ground (no surface flatter than the slope limit)";
    return nullptr;
  }
  // Steep triangles are rasterised too, with area 0, so walls still block the space they fill.
  if (!rcRasterizeTriangles(&ctx, geometry.vertices.data(), nverts, geometry.triangles.data(),
                            areas.data(), ntris, *rc.solid, cfg.walkableClimb)) {
    error = "rasterising the ground failed";
    return nullptr;
  }
  // The order matters: this filter makes low obstacles such as kerbs walkable again, and would
  // undo the ledge filter if it ran after it.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *rc.solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *rc.solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *rc.solid);

  rc.compact = rcAllocCompactHeightfield();
  if (!rc.compact || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb,
                                                *rc.solid, *rc.compact)) {
    error = "the compact height field could not be made";
    return nullptr;
  }
  rcFreeHeightField(rc.solid);
  // Freed early to lower peak memory; without the null the destructor would free it a second time.
  rc.solid = nullptr;
  // Eroding by the agent radius comes first, so that paths keep the agent's centre away from
  // walls. The region step then needs the distance field.
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *rc.compact) ||
      !rcBuildDistanceField(&ctx, *rc.compact) ||
      !rcBuildRegions(&ctx, *rc.compact, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
    error = "building the walkable regions failed";
    return nullptr;
  }
  rc.contours = rcAllocContourSet();
  if (!rc.contours || !rcBuildContours(&ctx, *rc.compact, cfg.maxSimplificationError,
                                       cfg.maxEdgeLen, *rc.contours)) {
    error = "tracing the region outlines failed";
    return nullptr;
  }
  // Ground can pass the slope test and still vanish in the erosion, for example a strip narrower
  // than twice the agent radius.
  if (rc.contours->nconts == 0) {
    error = "no walkable ground wide enough for the agent";
    return nullptr;
  }
  rc.polys = rcAllocPolyMesh();
  if (!rc.polys || !rcBuildPolyMesh(&ctx, *rc.contours, cfg.maxVertsPerPoly, *rc.polys)) {
    error = "building the polygons failed";
    return nullptr;
  }
  rc.detail = rcAllocPolyMeshDetail();
  if (!rc.detail || !rcBuildPolyMeshDetail(&ctx, *rc.polys, *rc.compact, cfg.detailSampleDist,
                                           cfg.detailSampleMaxError, *rc.detail)) {
    error = "building the surface detail failed";
    return nullptr;
  }
  // Polygons store 16-bit vertex indices and 0xffff marks an unused slot, so the count has to stay
  // below it.
  if (rc.polys->npolys == 0 || rc.polys->nverts >= 0xffff) {
    error = rc.polys->npolys == 0 ? "no walkable ground wide enough for the agent"
                                  : "the mesh has too many vertices for one tile";
    return nullptr;
  }
  // Recast leaves the flags at 0, and the query filter accepts only polygons with kWalkableFlag;
  // without this loop no query would find anything.
  for (int i = 0; i < rc.polys->npolys; ++i)
    rc.polys->flags[i] = rc.polys->areas[i] == RC_WALKABLE_AREA ? kWalkableFlag : 0;

  dtNavMeshCreateParams params{};
  params.verts = rc.polys->verts;
  params.vertCount = rc.polys->nverts;
  params.polys = rc.polys->polys;
  params.polyAreas = rc.polys->areas;
  params.polyFlags = rc.polys->flags;
  params.polyCount = rc.polys->npolys;
  params.nvp = rc.polys->nvp;
  params.detailMeshes = rc.detail->meshes;
  params.detailVerts = rc.detail->verts;
  params.detailVertsCount = rc.detail->nverts;
  params.detailTris = rc.detail->tris;
  params.detailTriCount = rc.detail->ntris;
  // These are world units, unlike the cell counts of the same names in cfg.
  params.walkableHeight = s.agentHeight;
  params.walkableRadius = s.agentRadius;
  params.walkableClimb = s.agentMaxClimb;
  rcVcopy(params.bmin, rc.polys->bmin);
  rcVcopy(params.bmax, rc.polys->bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;

  unsigned char* data = nullptr;
  int dataSize = 0;
  if (!dtCreateNavMeshData(&params, &data, &dataSize)) {
    error = "Detour could not pack the mesh";
    return nullptr;
  }
  std::unique_ptr<NavMesh> out(new NavMesh());
  out->mesh_ = dtAllocNavMesh();
  // DT_TILE_FREE_DATA hands the packed data to the mesh, which frees it along with the tile.
  if (!out->mesh_ || !Succeeded(out->mesh_->init(data, dataSize, DT_TILE_FREE_DATA))) {
    if (!out->mesh_) dtFree(data);  // init takes the data over even when it fails
    error = "Detour could not load the mesh";
    return nullptr;
  }
  out->query_ = dtAllocNavMeshQuery();
  if (!out->query_ || !Succeeded(out->query_->init(out->mesh_, kMaxQueryNodes))) {
    error = "Detour could not make a query";
    return nullptr;
  }
  out->settings_ = s;
  out->polygonCount_ = rc.polys->npolys;
  // Bounds of the polygons themselves (the height field's are those of all the input).
  Vector3 lo(INFINITY, INFINITY, INFINITY), hi(-INFINITY, -INFINITY, -INFINITY);
  for (int i = 0; i < rc.polys->nverts; ++i) {
    const unsigned short* v = &rc.polys->verts[i * 3];
    // Mesh vertices are whole cell steps from bmin: with bmin x = 10 and a cell size of 0.2, a
    // stored 5 is x = 11. Height uses its own cell size.
    const Vector3 p(rc.polys->bmin[0] + v[0] * cfg.cs, rc.polys->bmin[1] + v[1] * cfg.ch,
                    rc.polys->bmin[2] + v[2] * cfg.cs);
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  out->boundsMin_ = lo;
  out->boundsMax_ = hi;
  return out;
}

// Searches a box of the given half extents around the position. `out` is written only on success.
bool NavMesh::FindNearest(const Vector3& position, const Vector3& halfExtents,
                          NavPoint& out) const {
  dtPolyRef ref = 0;
  float nearest[3];
  // Detour also reports success when the box holds no polygon, and then leaves the reference at 0.
  if (!Succeeded(
          query_->findNearestPoly(&position.x, &halfExtents.x, filter_.get(), &ref, nearest)) ||
      ref == 0)
    return false;
  out.position = Vector3(nearest[0], nearest[1], nearest[2]);
  out.polygon = ref;
  return true;
}

// Writes the turning points after the start into `corners`, which needs room for maxCorners
// entries, and returns their number; 0 means no path. Detour first finds a chain of polygons, then
// pulls a straight line through it.
int NavMesh::FindPath(const NavPoint& start, const NavPoint& end, Vector3* corners, int maxCorners,
                      bool* partial) const {
  if (partial) *partial = false;
  if (start.polygon == 0 || end.polygon == 0 || maxCorners <= 0) return 0;
  int npolys = 0;
  const dtStatus status = query_->findPath(
      static_cast<dtPolyRef>(start.polygon), static_cast<dtPolyRef>(end.polygon), &start.position.x,
      &end.position.x, filter_.get(), path_.data(), &npolys, kMaxPathPolygons);
  if (!Succeeded(status) || npolys == 0) return 0;
  Vector3 goal = end.position;
  // When the goal can't be reached, Detour still succeeds with a path to the polygon it found
  // closest to it.
  if (path_[npolys - 1] != end.polygon) {
    // Unreachable: aim at the point of the last polygon nearest the goal.
    float closest[3];
    query_->closestPointOnPoly(path_[npolys - 1], &end.position.x, closest, nullptr);
    goal = Vector3(closest[0], closest[1], closest[2]);
    if (partial) *partial = true;
  }
  if (partial && dtStatusDetail(status, DT_PARTIAL_RESULT)) *partial = true;
  int ncorners = 0;
  // straight_ holds only kMaxStraightCorners points. The limit counts the start as well, which is
  // dropped below.
  const int limit = std::min(maxCorners, kMaxStraightCorners);
  if (!Succeeded(query_->findStraightPath(&start.position.x, &goal.x, path_.data(), npolys,
                                          straight_.data(), nullptr, nullptr, &ncorners, limit)))
    return 0;
  // Detour's first corner is the start itself.
  int n = 0;
  for (int i = 1; i < ncorners; ++i)
    corners[n++] = Vector3(straight_[i * 3], straight_[i * 3 + 1], straight_[i * 3 + 2]);
  // Happens when start and goal coincide and Detour merges them into a single corner; the caller
  // still gets a point to aim for.
  if (n == 0) corners[n++] = goal;
  return n;
}

// Moves towards `to` without leaving the mesh, sliding along its edges. Returns `from` unchanged
// when it has no polygon or the query fails.
NavPoint NavMesh::MoveAlongSurface(const NavPoint& from, const Vector3& to) const {
  if (from.polygon == 0) return from;
  float result[3];
  int nvisited = 0;
  if (!Succeeded(query_->moveAlongSurface(static_cast<dtPolyRef>(from.polygon), &from.position.x,
                                          &to.x, filter_.get(), result, path_.data(), &nvisited,
                                          kMaxPathPolygons)) ||
      nvisited == 0)
    return from;
  NavPoint out;
  // The visited polygons are in order, so the last one is where the move ended.
  out.polygon = path_[nvisited - 1];
  out.position = Vector3(result[0], result[1], result[2]);
  float h = 0;
  // The move result isn't snapped to the surface height; this reads it from the detail mesh and
  // keeps the old y if that fails.
  if (Succeeded(query_->getPolyHeight(path_[nvisited - 1], result, &h))) out.position.y = h;
  return out;
}

bool NavMesh::IsValid(uint64_t polygon) const {
  return polygon != 0 && mesh_->isValidPolyRef(static_cast<dtPolyRef>(polygon));
}

}  // namespace engine
