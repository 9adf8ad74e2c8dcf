/*
 * Composes models from primitive parts, giving one mesh per material. The primitives are generated
 * once into a static cache; Build copies them from there through AppendMesh with each part's
 * matrix and colour. Parts read from JSON are checked before they are accepted. Building is lazy:
 * meshes() and localBounds() trigger it when built_ is false, and code that edits `parts`
 * afterwards must call Rebuild to see the change.
 */
#include "engine/render/model.h"

#include <array>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/field_traits.h"
#include "engine/log/log.h"

namespace engine {

namespace {

struct PrimitiveEntry {
  const char* name;
  PrimitiveShape shape;
};
constexpr std::array<PrimitiveEntry, 6> kPrimitives{{{"box", PrimitiveShape::Box},
                                                     {"cylinder", PrimitiveShape::Cylinder},
                                                     {"cone", PrimitiveShape::Cone},
                                                     {"sphere", PrimitiveShape::Sphere},
                                                     {"plane", PrimitiveShape::Plane},
                                                     {"roundedBox", PrimitiveShape::RoundedBox}}};

// Slots follow the enum's value, not the row in kPrimitives: the plane is the fifth row but slot
// 1. A new shape needs an enumerator, a row and larger arrays here.
struct PrimitiveCache {
  std::array<MeshData, 6> meshes;
  std::array<Bounds, 6> bounds;
  PrimitiveCache() {
    for (const PrimitiveEntry& e : kPrimitives) {
      const auto i = static_cast<size_t>(e.shape);
      meshes[i] = MakePrimitive(e.shape);
      bounds[i] = ComputeBounds(meshes[i]);
    }
  }
};

const PrimitiveCache& Primitives() {
  // The first call generates the six meshes, and C++ makes that initialisation thread-safe.
  // References into the cache stay valid until the program shuts down.
  static const PrimitiveCache cache;
  return cache;
}

Matrix4 PartMatrix(const ModelPart& part) {
  const Matrix4 t = glm::translate(Matrix4(1.0f), part.position);
  const Matrix4 r = glm::mat4_cast(math::Euler(part.rotation));
  const Matrix4 s = glm::scale(Matrix4(1.0f), part.scale);
  // Applied right to left: scale, then rotation, then position. With scale (2, 1, 1), no rotation
  // and position (3, 0, 0), a vertex at x = 0.5 goes to 1 and then to 4.
  return t * r * s;
}

// Reads one optional key of a part through the field type's own reader.
template <class T>
bool ReadKey(const nlohmann::json& in, const char* key, T& out, LoadContext& ctx,
             std::string& error) {
  auto it = in.find(key);
  // An absent key is no error; `out` keeps the default it came with.
  if (it == in.end()) return true;
  if (!FieldOpsFor<T>()->read(*it, &out, ctx, error)) {
    error = std::string(key) + ": " + error;
    return false;
  }
  return true;
}

bool ReadPart(const nlohmann::json& in, ModelPart& part, LoadContext& ctx, std::string& error) {
  if (!in.is_object()) {
    error = "expected a part {\"primitive\": ..., ...}, got " + fields::Describe(in);
    return false;
  }
  // Checked first so that a misspelt key such as "colour" is reported instead of silently leaving
  // the default.
  for (const auto& item : in.items()) {
    const std::string& k = item.key();
    if (k != "primitive" && k != "position" && k != "rotation" && k != "scale" && k != "color" &&
        k != "material") {
      error = "unknown key \"" + k + "\"";
      return false;
    }
  }
  if (!in.contains("primitive")) {
    error = "primitive: missing";
    return false;
  }
  // Everything is read into a local and moved over at the end, so a failed read leaves the
  // caller's part untouched.
  ModelPart read;
  if (!ReadKey(in, "primitive", read.primitive, ctx, error) ||
      !ReadKey(in, "position", read.position, ctx, error) ||
      !ReadKey(in, "rotation", read.rotation, ctx, error) ||
      !ReadKey(in, "scale", read.scale, ctx, error) ||
      !ReadKey(in, "color", read.color, ctx, error) ||
      !ReadKey(in, "material", read.material, ctx, error)) {
    return false;
  }
  if (!PrimitiveFromName(read.primitive)) {
    error = "primitive: unknown primitive \"" + read.primitive + "\" (" + PrimitiveNames() + ")";
    return false;
  }
  part = std::move(read);
  return true;
}

void WritePart(const ModelPart& part, nlohmann::ordered_json& out) {
  out = nlohmann::ordered_json::object();
  FieldOpsFor<std::string>()->write(&part.primitive, out["primitive"]);
  FieldOpsFor<Vector3>()->write(&part.position, out["position"]);
  FieldOpsFor<Vector3>()->write(&part.rotation, out["rotation"]);
  FieldOpsFor<Vector3>()->write(&part.scale, out["scale"]);
  FieldOpsFor<Color>()->write(&part.color, out["color"]);
  // A part without a material omits the key, which ReadKey accepts as absent.
  if (part.material.Id()) FieldOpsFor<Ref<Material>>()->write(&part.material, out["material"]);
}

}  // namespace

std::optional<PrimitiveShape> PrimitiveFromName(std::string_view name) {
  for (const PrimitiveEntry& e : kPrimitives)
    if (name == e.name) return e.shape;
  return std::nullopt;
}

// Written out by hand for error messages; keep it in step with kPrimitives.
const char* PrimitiveNames() {
  return "box, cylinder, cone, sphere, plane, roundedBox";
}

const MeshData& PrimitiveMesh(PrimitiveShape shape) {
  return Primitives().meshes[static_cast<size_t>(shape)];
}

const Bounds& PrimitiveBounds(PrimitiveShape shape) {
  return Primitives().bounds[static_cast<size_t>(shape)];
}

FieldOps FieldTraits<ModelPart>::MakeOps() {
  return {"modelPart",
          [](const void* src, void* dst) {
            *static_cast<ModelPart*>(dst) = *static_cast<const ModelPart*>(src);
          },
          [](void* f, const RefMapper& mapper) {
            auto& part = *static_cast<ModelPart*>(f);
            // The material is a part's one reference to another object, so its id has to go
            // through the mapper; the remaining fields are plain values.
            part.material.MutableId() = mapper.Map(part.material.Id());
          },
          [](const void* f, nlohmann::ordered_json& out) {
            WritePart(*static_cast<const ModelPart*>(f), out);
          },
          [](const nlohmann::json& in, void* f, LoadContext& ctx, std::string& error) {
            return ReadPart(in, *static_cast<ModelPart*>(f), ctx, error);
          }};
}

BH_REFLECT(Model) {
  return TypeBuilder<Model>("Model").Field<&Model::parts>("parts").Build();
}

// Clears and refills the mesh list, so pointers to individual ModelMesh entries taken earlier must
// not be used afterwards.
void Model::Rebuild() {
  built_ = false;
  Build();
}

void Model::Build() const {
  meshes_.clear();
  for (size_t i = 0; i < parts.size(); ++i) {
    const ModelPart& part = parts[i];
    const std::optional<PrimitiveShape> shape = PrimitiveFromName(part.primitive);
    // ReadPart rejects such names, but parts can also be filled in by code. The bad part is logged
    // and skipped, and the rest of the model is still built.
    if (!shape) {
      log::Error("render: model \"{0}\": parts[{1}].primitive: unknown primitive \"{2}\" ({3})",
                 Name(), i, part.primitive, PrimitiveNames());
      continue;
    }
    ModelMesh* target = nullptr;
    // Parts with the same material share a mesh: materials A, B, A give two meshes, the first
    // holding parts 0 and 2. The pointer is looked up anew for each part because emplace_back may
    // move the entries.
    for (ModelMesh& m : meshes_)
      if (m.material == part.material) target = &m;
    if (!target) target = &meshes_.emplace_back(ModelMesh{part.material, {}});
    AppendMesh(target->mesh, PrimitiveMesh(*shape), PartMatrix(part), part.color);
  }
  // The box of the composed vertices, tighter than the parts' boxes for rotated parts.
  bool any = false;
  Vector3 lo{0, 0, 0}, hi{0, 0, 0};
  for (const ModelMesh& m : meshes_) {
    if (m.mesh.positions.empty()) continue;
    const Bounds b = ComputeBounds(m.mesh);
    // The first non-empty mesh sets the box outright. Growing it from the zero start values would
    // pull in the origin, turning a span of 3..4 into 0..4. With nothing to measure, the zero box
    // remains.
    lo = any ? glm::min(lo, b.min()) : b.min();
    hi = any ? glm::max(hi, b.max()) : b.max();
    any = true;
  }
  bounds_ = Bounds::FromMinMax(lo, hi);
  // Goes up with each build, so a different number means the meshes were composed again.
  ++version_;
  built_ = true;
}

const std::vector<ModelMesh>& Model::meshes() const {
  if (!built_) Build();
  return meshes_;
}

const Bounds& Model::localBounds() const {
  if (!built_) Build();
  return bounds_;
}

}  // namespace engine
