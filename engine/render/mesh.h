#pragma once
// Mesh data on the CPU and generators for the flat-shaded low-poly primitives. Every generator
// makes a unit-sized shape centred on the origin (metres): it fits the box from (-0.5, -0.5,
// -0.5) to (0.5, 0.5, 0.5), except the plane, which is flat at y = 0. Faces are flat shaded
// (each triangle has its own vertices and face normal), wound clockwise as seen from outside
// (the left-handed convention), so cross(b − a, c − a) points along the outward normal.
#include <cstdint>
#include <vector>

#include "engine/math/bounds.h"
#include "engine/math/math.h"

namespace engine {

/// Triangle list. positions, normals, uvs and colors have one entry per vertex; indices are
/// three per triangle. Colours multiply the material colour (white leaves it).
struct MeshData {
  std::vector<Vector3> positions;
  std::vector<Vector3> normals;
  std::vector<Vector2> uvs;
  std::vector<Color> colors;
  std::vector<uint32_t> indices;

  size_t VertexCount() const { return positions.size(); }
  size_t TriangleCount() const { return indices.size() / 3; }
  /// True when every attribute has one entry per vertex and every index is in range.
  bool Valid() const;
};

/// Box around every position (a zero box at the origin for an empty mesh). Move it with
/// Bounds::Transformed.
Bounds ComputeBounds(const MeshData& mesh);

/// True when the triangles enclose their volume: every edge (corners matched by position) is
/// shared by faces that run along it in opposite directions. The far side of such a mesh is
/// always behind its near side, so it can be skipped wherever only the nearest surface counts.
bool IsClosed(const MeshData& mesh);

/// Appends `part` to `into`, moved by `transform` (normals by its inverse transpose) and with
/// its colours multiplied by `tint`. For composite models made of primitives.
void AppendMesh(MeshData& into, const MeshData& part, const Matrix4& transform,
                Color tint = Color{});

/// 1 × 1 × 1 box: 6 faces, 24 vertices, 12 triangles; each face maps the full 0..1 uv square.
MeshData MakeBox();
/// 1 × 1 plane in x and z at y = 0, facing +y; u runs along +x, v along +z.
MeshData MakePlane();
/// Cylinder with `sides` flat sides (≥ 3), radius 0.5, from y = −0.5 to 0.5, with caps.
MeshData MakeCylinder(int sides = 12);
/// Cone with `sides` flat sides (≥ 3), base radius 0.5 at y = −0.5, apex at y = 0.5.
MeshData MakeCone(int sides = 12);
/// Icosphere of radius 0.5 with a vertex at each pole: 20 × 4^subdivisions faces (0..3).
MeshData MakeSphere(int subdivisions = 1);
/// 1 × 1 × 1 box whose edges are rounded with `radius` (0 < radius ≤ 0.5) in `segments`
/// flat steps (≥ 1).
MeshData MakeRoundedBox(float radius = 0.1f, int segments = 2);

enum class PrimitiveShape { Box, Plane, Cylinder, Cone, Sphere, RoundedBox };
/// The shape with its generator's default detail.
MeshData MakePrimitive(PrimitiveShape shape);

}  // namespace engine
