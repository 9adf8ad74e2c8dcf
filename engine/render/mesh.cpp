/*
 * Generates triangle meshes on the CPU, joins them and tests them. The generators work out corner
 * points and hand them, with a rough outward direction, to a FlatBuilder, which settles the
 * winding, gives each face its own vertices and normal, and yields the mesh through Take.
 * AppendMesh merges finished meshes by shifting their indices. Because faces do not share
 * vertices, IsClosed has to find common corners by exact position, so neighbouring faces must
 * arrive at bit-identical coordinates.
 */
#include "engine/render/mesh.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <utility>

namespace engine {

// An empty mesh passes. AppendMesh and IsClosed index the arrays without checks of their own, so
// they need a mesh for which this holds.
bool MeshData::Valid() const {
  const size_t n = positions.size();
  if (normals.size() != n || uvs.size() != n || colors.size() != n) return false;
  if (indices.size() % 3 != 0) return false;
  return std::all_of(indices.begin(), indices.end(), [n](uint32_t i) { return i < n; });
}

Bounds ComputeBounds(const MeshData& mesh) {
  if (mesh.positions.empty()) return {};
  Vector3 lo = mesh.positions.front(), hi = lo;
  for (const Vector3& p : mesh.positions) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  return Bounds::FromMinMax(lo, hi);
}

bool IsClosed(const MeshData& mesh) {
  if (mesh.indices.empty()) return false;
  // Flat shading gives every face its own vertices: corners are matched by position.
  struct KeyHash {
    // Equal keys are decided by comparing the whole array, so a hash collision costs time but
    // cannot merge two corners.
    size_t operator()(const std::array<uint32_t, 3>& k) const {
      return (static_cast<size_t>(k[0]) * 73856093u) ^ (static_cast<size_t>(k[1]) * 19349663u) ^
             (static_cast<size_t>(k[2]) * 83492791u);
    }
  };
  // Numbers each distinct position in order of first appearance; `corner` then maps a vertex to
  // that number. emplace keeps an entry that is already there, so the 24 vertices of a box end up
  // with 8 numbers.
  std::unordered_map<std::array<uint32_t, 3>, uint32_t, KeyHash> corners;
  std::vector<uint32_t> corner(mesh.positions.size());
  for (size_t i = 0; i < mesh.positions.size(); ++i) {
    std::array<uint32_t, 3> key{};
    for (int axis = 0; axis < 3; ++axis) {
      const float v = mesh.positions[i][axis] + 0.0f;  // -0 and +0 are one corner
      // Comparing raw bits allows no tolerance: two positions one rounding step apart count as
      // different corners and leave the edge between their faces open.
      std::memcpy(&key[static_cast<size_t>(axis)], &v, sizeof(float));
    }
    corner[i] = corners.emplace(key, static_cast<uint32_t>(corners.size())).first->second;
  }
  // Each edge, counted +1 one way round and -1 the other, sums to zero on a closed surface.
  std::unordered_map<uint64_t, int> edges;
  edges.reserve(mesh.indices.size());
  for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    for (int e = 0; e < 3; ++e) {
      const uint32_t a = corner[mesh.indices[t + static_cast<size_t>(e)]];
      const uint32_t b = corner[mesh.indices[t + static_cast<size_t>((e + 1) % 3)]];
      // An edge whose ends fall on one corner has no direction and closes nothing.
      if (a == b) continue;
      // The smaller number goes in the high half, so both directions share a key: 2 to 5 adds 1
      // and 5 to 2 takes 1 away under the same entry. An edge met by four faces also balances if
      // two run each way.
      const uint64_t key = (static_cast<uint64_t>(std::min(a, b)) << 32) | std::max(a, b);
      edges[key] += a < b ? 1 : -1;
    }
  }
  return std::all_of(edges.begin(), edges.end(), [](const auto& e) { return e.second == 0; });
}

void AppendMesh(MeshData& into, const MeshData& part, const Matrix4& transform, Color tint) {
  // Taken before anything is pushed. When a second box is appended to a first, base is 24 and the
  // part's index 0 becomes 24.
  const auto base = static_cast<uint32_t>(into.positions.size());
  const glm::mat3 linear(transform);
  // The inverse transpose keeps normals perpendicular under uneven scale. With scale (2, 1, 1) the
  // normal (1, 1, 0) becomes (0.5, 1, 0), still square to the stretched edge (2, -1, 0); the plain
  // matrix would give (2, 1, 0), which is not. The transform must be invertible.
  const glm::mat3 normalMatrix = glm::transpose(glm::inverse(linear));
  for (size_t i = 0; i < part.positions.size(); ++i) {
    // w = 1 lets the translation act on positions; normals go through the 3 × 3 part and do not
    // move.
    into.positions.push_back(Vector3(transform * Vector4(part.positions[i], 1.0f)));
    into.normals.push_back(glm::normalize(normalMatrix * part.normals[i]));
    into.uvs.push_back(part.uvs[i]);
    const Color& c = part.colors[i];
    into.colors.push_back({c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a});
  }
  // A mirroring transform reverses the winding; swap two corners to keep faces outward.
  const bool mirrored = glm::determinant(linear) < 0.0f;
  for (size_t i = 0; i + 2 < part.indices.size(); i += 3) {
    into.indices.push_back(base + part.indices[i]);
    into.indices.push_back(base + part.indices[mirrored ? i + 2 : i + 1]);
    into.indices.push_back(base + part.indices[mirrored ? i + 1 : i + 2]);
  }
}

namespace {

// Emits flat faces. Each face is oriented so that its normal agrees with an outward hint,
// which keeps every generator's winding right without hand-ordering corners.
class FlatBuilder {
 public:
  void Triangle(Vector3 a, Vector3 b, Vector3 c, Vector2 ua, Vector2 ub, Vector2 uc,
                const Vector3& outward) {
    // The cross product's length is twice the triangle's area, which is what the degenerate test
    // below measures. It is normalised only after that test, so there is no division by zero.
    Vector3 n = glm::cross(b - a, c - a);
    if (glm::dot(n, outward) < 0.0f) {
      // Swapping two corners reverses the winding. The uvs must move with their corners, and
      // negating n saves computing it again.
      std::swap(b, c);
      std::swap(ub, uc);
      n = -n;
    }
    const float len = glm::length(n);
    if (len < 1e-12f) return;  // degenerate
    n /= len;
    const auto base = Push(a, n, ua);
    Push(b, n, ub);
    Push(c, n, uc);
    Indices(base, {0, 1, 2});
  }

  // Planar quad a-b-c-d in order around its edge.
  void Quad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector2 ua, Vector2 ub, Vector2 uc,
            Vector2 ud, const Vector3& outward) {
    Vector3 n = glm::cross(b - a, c - a);
    // When a, b and c lie on one line the first half has no area, so the normal comes from the
    // other half, a-c-d.
    if (glm::length(n) < 1e-12f) n = glm::cross(c - a, d - a);
    if (glm::dot(n, outward) < 0.0f) {
      // Exchanging b and d walks the edge the other way round while a and the diagonal a-c stay
      // put, so the index pattern below fits both cases.
      std::swap(b, d);
      std::swap(ub, ud);
      n = -n;
    }
    const float len = glm::length(n);
    if (len < 1e-12f) return;
    n /= len;
    const auto base = Push(a, n, ua);
    Push(b, n, ub);
    Push(c, n, uc);
    Push(d, n, ud);
    Indices(base, {0, 1, 2, 0, 2, 3});
  }

  // Convex planar polygon as a fan around its centre (one vertex more than corners).
  void Fan(const Vector3& centre, const std::vector<Vector3>& ring, const Vector3& outward,
           Vector2 (*uvOf)(const Vector3&)) {
    // The first wedge supplies the normal for the whole fan, so the ring must be planar, hold at
    // least two corners, and not have its first two in line with the centre.
    Vector3 n = glm::normalize(glm::cross(ring[0] - centre, ring[1] - centre));
    const bool flip = glm::dot(n, outward) < 0.0f;
    if (flip) n = -n;
    const auto base = Push(centre, n, uvOf(centre));
    for (const Vector3& p : ring)
      Push(p, n, uvOf(p));
    const auto count = static_cast<uint32_t>(ring.size());
    for (uint32_t i = 0; i < count; ++i) {
      // Wraps the last wedge back to the first corner: in a ring of 12, i = 11 pairs with j = 0.
      // Vertices keep ring order either way; a flip only exchanges the two indices.
      const uint32_t j = (i + 1) % count;
      mesh_.indices.push_back(base);
      mesh_.indices.push_back(base + 1 + (flip ? j : i));
      mesh_.indices.push_back(base + 1 + (flip ? i : j));
    }
  }

  // Moves the mesh out, so call it last.
  MeshData Take() { return std::move(mesh_); }

 private:
  uint32_t Push(const Vector3& p, const Vector3& n, const Vector2& uv) {
    mesh_.positions.push_back(p);
    mesh_.normals.push_back(n);
    mesh_.uvs.push_back(uv);
    mesh_.colors.push_back(Color{});
    return static_cast<uint32_t>(mesh_.positions.size() - 1);
  }
  void Indices(uint32_t base, std::initializer_list<uint32_t> offsets) {
    for (uint32_t o : offsets)
      mesh_.indices.push_back(base + o);
  }

  MeshData mesh_;
};

// Maps x and z from -0.5..0.5 to 0..1, with the centre at (0.5, 0.5). Both caps use it, so seen
// from outside one shows the picture mirrored relative to the other.
Vector2 CapUv(const Vector3& p) {
  return {p.x + 0.5f, p.z + 0.5f};
}

// Angle 0 points along +z and grows towards +x: a quarter turn gives (0.5, y, 0).
Vector3 OnCircle(float angle, float y) {
  return {0.5f * std::sin(angle), y, 0.5f * std::cos(angle)};
}

// One box face: normal n, in-face up w; right = n × w.
struct Face {
  Vector3 n, w;
};
// The top and bottom faces take their up direction along z, because y is parallel to their normal
// and the cross product would vanish.
constexpr std::array<Face, 6> kBoxFaces{{
    {{1, 0, 0}, {0, 1, 0}},
    {{-1, 0, 0}, {0, 1, 0}},
    {{0, 0, 1}, {0, 1, 0}},
    {{0, 0, -1}, {0, 1, 0}},
    {{0, 1, 0}, {0, 0, 1}},
    {{0, -1, 0}, {0, 0, -1}},
}};

}  // namespace

MeshData MakeBox() {
  FlatBuilder b;
  for (const Face& f : kBoxFaces) {
    const Vector3 r = glm::cross(f.n, f.w);
    // s and t run 0..1 along r and w. On the +x face r is +z, so corner(0, 0) is (0.5, -0.5,
    // -0.5).
    auto corner = [&](float s, float t) { return f.n * 0.5f + r * (s - 0.5f) + f.w * (t - 0.5f); };
    b.Quad(corner(0, 0), corner(0, 1), corner(1, 1), corner(1, 0), {0, 0}, {0, 1}, {1, 1}, {1, 0},
           f.n);
  }
  return b.Take();
}

MeshData MakePlane() {
  // A single face: each outer edge is used once, so IsClosed is false for the plane.
  FlatBuilder b;
  b.Quad({-0.5f, 0, -0.5f}, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f}, {0, 0}, {0, 1},
         {1, 1}, {1, 0}, {0, 1, 0});
  return b.Take();
}

MeshData MakeCylinder(int sides) {
  assert(sides >= 3);
  // Still holds where asserts are compiled out; fewer than three sides would enclose no volume.
  sides = std::max(sides, 3);
  FlatBuilder b;
  std::vector<Vector3> top, bottom;
  for (int i = 0; i < sides; ++i) {
    const float a0 = 2.0f * math::kPi * i / sides;
    const float a1 = 2.0f * math::kPi * (i + 1) / sides;
    // The last side ends on the caps' first corner exactly (2π would miss it by a rounding).
    const float end = 2.0f * math::kPi * ((i + 1) % sides) / sides;
    const float u0 = static_cast<float>(i) / sides, u1 = static_cast<float>(i + 1) / sides;
    // The hint needs a1, not `end`. With 12 sides the last one runs from 330° to 360°, middle
    // 345°; averaging with the wrapped angle 0° would give 165°, the opposite side, and turn the
    // face inward. u1 likewise reaches 1 instead of falling back to 0.
    const Vector3 mid = OnCircle(0.5f * (a0 + a1), 0.0f);
    b.Quad(OnCircle(a0, -0.5f), OnCircle(a0, 0.5f), OnCircle(end, 0.5f), OnCircle(end, -0.5f),
           {u0, 0}, {u0, 1}, {u1, 1}, {u1, 0}, mid);
    top.push_back(OnCircle(a0, 0.5f));
    bottom.push_back(OnCircle(a0, -0.5f));
  }
  b.Fan({0, 0.5f, 0}, top, {0, 1, 0}, CapUv);
  b.Fan({0, -0.5f, 0}, bottom, {0, -1, 0}, CapUv);
  return b.Take();
}

MeshData MakeCone(int sides) {
  assert(sides >= 3);
  sides = std::max(sides, 3);
  FlatBuilder b;
  const Vector3 apex{0, 0.5f, 0};
  std::vector<Vector3> base;
  for (int i = 0; i < sides; ++i) {
    const float a0 = 2.0f * math::kPi * i / sides;
    const float a1 = 2.0f * math::kPi * (i + 1) / sides;
    // The last side ends on the base's first corner exactly (2π would miss it by a rounding).
    const float end = 2.0f * math::kPi * ((i + 1) % sides) / sides;
    const float u0 = static_cast<float>(i) / sides, u1 = static_cast<float>(i + 1) / sides;
    // Radius 0.5 with height 0.25 points along the slope's own normal: the side rises 1 over a
    // radius of 0.5, so its normal leans up by half of its outward part.
    const Vector3 out = OnCircle(0.5f * (a0 + a1), 0.25f);
    // Each side has its own apex vertex, which lets the tip take the middle u of that side: 1/24
    // on the first of 12.
    b.Triangle(OnCircle(a0, -0.5f), apex, OnCircle(end, -0.5f), {u0, 0}, {0.5f * (u0 + u1), 1},
               {u1, 0}, out);
    base.push_back(OnCircle(a0, -0.5f));
  }
  b.Fan({0, -0.5f, 0}, base, {0, -1, 0}, CapUv);
  return b.Take();
}

namespace {

// Longitude and latitude of a unit direction: +z gives u = 0.5, +x gives 0.75, and v runs from 0
// at the bottom pole to 1 at the top. The clamp matters because rounding can push y just past 1,
// where asin returns NaN.
Vector2 SphereUv(const Vector3& unit) {
  return {std::atan2(unit.x, unit.z) / (2.0f * math::kPi) + 0.5f,
          std::asin(std::clamp(unit.y, -1.0f, 1.0f)) / math::kPi + 0.5f};
}

}  // namespace

MeshData MakeSphere(int subdivisions) {
  assert(subdivisions >= 0 && subdivisions <= 3);
  subdivisions = std::clamp(subdivisions, 0, 3);
  // Icosahedron with a vertex at each pole and two rings of five at ±atan(1/2).
  std::vector<Vector3> v;
  v.push_back({0, 1, 0});
  const float lat = std::atan(0.5f);
  for (int ring = 0; ring < 2; ++ring) {
    const float y = ring == 0 ? std::sin(lat) : -std::sin(lat);
    const float r = std::cos(lat);
    for (int i = 0; i < 5; ++i) {
      // The lower ring is turned half a step, 36°, so each of its vertices sits between two of the
      // upper ring.
      const float a = 2.0f * math::kPi * (i + 0.5f * ring) / 5.0f;
      v.push_back({r * std::sin(a), y, r * std::cos(a)});
    }
  }
  v.push_back({0, -1, 0});
  using Tri = std::array<Vector3, 3>;
  std::vector<Tri> tris;
  for (int i = 0; i < 5; ++i) {
    const int j = (i + 1) % 5;
    // Layout of v: 0 is the top pole, 1 to 5 the upper ring, 6 to 10 the lower ring, 11 the bottom
    // pole. Each turn of the loop adds one triangle at either pole and two in the belt, 20 in all.
    // Their winding does not matter here, since FlatBuilder orients them later.
    const Vector3 &up0 = v[1 + i], &up1 = v[1 + j], &lo0 = v[6 + i], &lo1 = v[6 + j];
    tris.push_back({v[0], up0, up1});
    tris.push_back({up0, lo0, up1});
    tris.push_back({up1, lo0, lo1});
    tris.push_back({v[11], lo0, lo1});
  }
  for (int s = 0; s < subdivisions; ++s) {
    std::vector<Tri> next;
    next.reserve(tris.size() * 4);
    for (const Tri& t : tris) {
      // Midpoints are pushed back out to the unit sphere. A neighbour may add the same two ends in
      // the other order, but floating-point addition is commutative, so both get the identical
      // point and the surface stays closed.
      const Vector3 ab = glm::normalize(t[0] + t[1]);
      const Vector3 bc = glm::normalize(t[1] + t[2]);
      const Vector3 ca = glm::normalize(t[2] + t[0]);
      next.push_back({t[0], ab, ca});
      next.push_back({ab, t[1], bc});
      next.push_back({ca, bc, t[2]});
      next.push_back({ab, bc, ca});
    }
    tris = std::move(next);
  }
  FlatBuilder b;
  for (const Tri& t : tris) {
    // The sphere surrounds the origin, so a triangle's centroid already points outward. Corners
    // stay unit length until here because SphereUv needs directions; halving them gives radius
    // 0.5.
    const Vector3 centre = (t[0] + t[1] + t[2]) / 3.0f;
    b.Triangle(t[0] * 0.5f, t[1] * 0.5f, t[2] * 0.5f, SphereUv(t[0]), SphereUv(t[1]),
               SphereUv(t[2]), centre);
  }
  return b.Take();
}

MeshData MakeRoundedBox(float radius, int segments) {
  assert(radius > 0.0f && radius <= 0.5f && segments >= 1);
  // The lower limit keeps the inner box smaller than the face, so p - core in `shape` is never
  // zero when normalised.
  radius = std::clamp(radius, 1e-4f, 0.5f);
  segments = std::max(segments, 1);
  // Grid coordinates across a face: tangent spacing gives equal angles on the rounded part.
  std::vector<float> grid;
  // Each face covers 45° of the rounding and its neighbour the other 45°. For radius 0.1 and 2
  // segments the grid is -0.5, -0.441, -0.4, 0.4, 0.441, 0.5, which makes 25 cells per face.
  for (int k = segments; k >= 0; --k) {
    const float phi = 0.25f * math::kPi * k / segments;
    grid.push_back(-0.5f + radius - radius * std::tan(phi));
  }
  for (int k = 0; k <= segments; ++k) {
    const float phi = 0.25f * math::kPi * k / segments;
    const float g = 0.5f - radius + radius * std::tan(phi);
    // At radius 0.5 both halves meet at 0; dropping the repeated value avoids cells of zero width.
    if (g - grid.back() > 1e-6f) grid.push_back(g);
  }
  const float inner = 0.5f - radius;
  // Finds the nearest point of the inner box and steps `radius` away from it towards p. With
  // radius 0.1, (0.5, 0.441, 0) has core (0.4, 0.4, 0) and lands near (0.492, 0.438, 0). On the
  // flat middle of a face p stays where it is.
  auto shape = [&](const Vector3& p) {
    const Vector3 core = glm::clamp(p, Vector3(-inner), Vector3(inner));
    return core + glm::normalize(p - core) * radius;
  };
  FlatBuilder b;
  const int n = static_cast<int>(grid.size());
  for (const Face& f : kBoxFaces) {
    const Vector3 r = glm::cross(f.n, f.w);
    auto at = [&](int i, int j) { return shape(f.n * 0.5f + r * grid[i] + f.w * grid[j]); };
    auto uv = [&](int i, int j) { return Vector2{grid[i] + 0.5f, grid[j] + 0.5f}; };
    for (int i = 0; i + 1 < n; ++i) {
      for (int j = 0; j + 1 < n; ++j) {
        const Vector3 a = at(i, j), bb = at(i, j + 1), c = at(i + 1, j + 1), d = at(i + 1, j);
        const Vector3 out = shape(f.n * 0.5f + r * (0.5f * (grid[i] + grid[i + 1])) +
                                  f.w * (0.5f * (grid[j] + grid[j + 1])));
        const Vector3 n1 = glm::normalize(glm::cross(bb - a, c - a));
        const Vector3 n2 = glm::normalize(glm::cross(c - a, d - a));
        // Cells on the flats and along the edges are planar and take one quad. Near the box
        // corners the four points bend, so each half needs its own normal. The limit corresponds
        // to about a quarter of a degree.
        if (glm::dot(n1, n2) > 0.99999f) {
          b.Quad(a, bb, c, d, uv(i, j), uv(i, j + 1), uv(i + 1, j + 1), uv(i + 1, j), out);
        } else {
          b.Triangle(a, bb, c, uv(i, j), uv(i, j + 1), uv(i + 1, j + 1), out);
          b.Triangle(a, c, d, uv(i, j), uv(i + 1, j + 1), uv(i + 1, j), out);
        }
      }
    }
  }
  return b.Take();
}

MeshData MakePrimitive(PrimitiveShape shape) {
  switch (shape) {
    case PrimitiveShape::Box:
      return MakeBox();
    case PrimitiveShape::Plane:
      return MakePlane();
    case PrimitiveShape::Cylinder:
      return MakeCylinder();
    case PrimitiveShape::Cone:
      return MakeCone();
    case PrimitiveShape::Sphere:
      return MakeSphere();
    case PrimitiveShape::RoundedBox:
      return MakeRoundedBox();
  }
  // Reached only by a value outside the enumerators.
  return MakeBox();
}

}  // namespace engine
