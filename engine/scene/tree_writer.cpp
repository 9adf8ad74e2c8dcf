/*
 * Writes live object trees as JSON in the form that TreeBuilder reads. A TreeWriter first indexes
 * the objects and components under its roots by id, then walks each tree and writes names,
 * placement, components and children. Ids found in fields are swapped for paths from that index,
 * or for template and asset paths from the AssetStore. All roots of a document must therefore go
 * to the same writer, or references between them would not be found. A reference that cannot be
 * expressed becomes null and writing goes on.
 */
#include "engine/scene/tree_writer.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <utility>

#include "engine/assets/asset_paths.h"
#include "engine/assets/asset_store.h"
#include "engine/log/log.h"

namespace engine {
namespace {

using ojson = nlohmann::ordered_json;

/// Records the ids a field holds, in the order its write function emits them.
class IdRecorder final : public RefMapper {
 public:
  // mutable because Map is const in the interface but has to collect.
  mutable std::vector<ObjectId> ids;
  // Returns each id unchanged, so running a field's remap with this recorder only reads the field.
  // Null ids are not recorded.
  ObjectId Map(ObjectId id) const override {
    if (id) ids.push_back(id);
    return id;
  }
};

class TreeWriter {
 public:
  TreeWriter(World& world, const std::vector<const GameObject*>& roots)
      : store_(AssetStore::Of(world)), roots_(roots) {
    // The index is complete before the first Write, so a field may refer to an object that is
    // written later.
    for (const GameObject* root : roots_)
      Index(*root, root->Name());
  }

  // Recurses through the children, handing down the path used in warnings. Values that a new
  // object has anyway are left out: scale (1, 1, 1) is omitted, (1, 2, 1) is written. The
  // comparisons are exact, so tiny deviations are kept.
  ojson Write(const GameObject& object, const std::string& path) {
    ojson out;
    out["name"] = object.Name();
    if (!object.activeSelf()) out["active"] = false;
    const Transform& t = object.transform();
    ojson value;
    const Vector3 p = t.localPosition();
    if (p != Vector3(0, 0, 0)) {
      FieldOpsFor<Vector3>()->write(&p, value);
      out["position"] = value;
    }
    if (t.localRotation() != Quaternion(1, 0, 0, 0)) {
      const Quaternion q = t.localRotation();
      FieldOpsFor<Quaternion>()->write(&q, value);
      out["rotation"] = value;
    }
    if (t.localScale() != Vector3(1, 1, 1)) {
      const Vector3 s = t.localScale();
      FieldOpsFor<Vector3>()->write(&s, value);
      out["scale"] = value;
    }
    ojson components = ojson::array();
    // Starts at 1 because component 0 is taken to be the Transform, whose values are already
    // written as placement and which TreeBuilder refuses in "components".
    for (size_t i = 1; i < object.components().size(); ++i)
      components.push_back(WriteComponent(*object.components()[i], path));
    if (!components.empty()) out["components"] = std::move(components);
    ojson children = ojson::array();
    for (int i = 0; i < object.ChildCount(); ++i) {
      const GameObject& child = *object.Child(i);
      children.push_back(Write(child, path + "/" + child.Name()));
    }
    if (!children.empty()) out["children"] = std::move(children);
    return out;
  }

 private:
  struct Known {
    std::string path;
    const Object* object;
  };

  void Index(const GameObject& object, const std::string& path) {
    // An object and its components share one path; the "component" key of a reference tells them
    // apart.
    paths_[Key(object.Id())] = {path, &object};
    for (const auto& c : object.components())
      paths_[Key(c->Id())] = {path, c.get()};
    for (int i = 0; i < object.ChildCount(); ++i) {
      const GameObject& child = *object.Child(i);
      Index(child, path + "/" + child.Name());
    }
  }

  // The generation is part of the key, so a stale id does not match a newer object that has the
  // same index.
  static std::pair<uint32_t, uint32_t> Key(ObjectId id) { return {id.index, id.generation}; }

  ojson WriteComponent(const Component& c, const std::string& path) {
    const TypeInfo& type = c.Type();
    ojson out;
    out["type"] = type.name;
    if (!c.enabled()) out["enabled"] = false;
    ojson fieldsOut = ojson::object();
    // Every field is written, even one that still has its default value.
    for (const FieldInfo* field : type.AllFields()) {
      ojson value;
      field->ops->write(field->Ptr(c), value);
      if (field->ops->remap) {
        IdRecorder recorder;
        // The cast is acceptable only because IdRecorder hands back the same ids; a mapper that
        // changed them would alter the live component.
        field->ops->remap(const_cast<void*>(field->Ptr(c)), recorder);
        size_t next = 0;
        ReplaceIds(value, recorder.ids, next, path + ": " + type.name + "." + field->name);
      }
      fieldsOut[field->name] = std::move(value);
    }
    if (!fieldsOut.empty()) out["fields"] = std::move(fieldsOut);
    return out;
  }

  // Reference fields write {"id": index}; swap each for its file form, in emission order.
  void ReplaceIds(ojson& value, const std::vector<ObjectId>& ids, size_t& next,
                  const std::string& where) {
    // The number in the JSON lacks the generation, so it only marks the spot and the full id comes
    // from the list. For two such values in an array, next goes from 0 to 2. This works only while
    // write and remap visit the ids in the same order.
    if (value.is_object() && value.size() == 1 && value.contains("id") && value["id"].is_number()) {
      if (next >= ids.size()) {
        value = nullptr;
        return;
      }
      value = RefForm(ids[next++], where);
      return;
    }
    if (value.is_array() || value.is_object())
      for (auto& item : value)
        ReplaceIds(item, ids, next, where);
  }

  // Tries the written tree first, so a target inside it is named by path even if the store knows
  // it too. A dead target gives null without a warning, an unreachable live one null with a
  // warning.
  ojson RefForm(ObjectId id, const std::string& where) {
    const Object* target = registry::Lookup(id);
    if (!target) return nullptr;
    if (auto it = paths_.find(Key(id)); it != paths_.end()) {
      const GameObject* owner = dynamic_cast<const GameObject*>(target);
      if (!owner) owner = &static_cast<const Component*>(target)->gameObject();
      // Names need not be unique: with two roots called "Box", a reference to the second would
      // load as the first. The path is written all the same.
      if (Resolve(it->second.path) != owner)
        log::Warning(
            "scene: the reference {0} names {1}, which an earlier object of the same "
            "name hides",
            where, it->second.path);
      ojson ref{{"ref", it->second.path}};
      const auto* c = dynamic_cast<const Component*>(target);
      // A component Crate on Box/Lid gives {"ref": "Box/Lid", "component": "Crate"}; for the
      // object or its Transform the path alone is written.
      if (c && !dynamic_cast<const Transform*>(c)) ref["component"] = c->Type().name;
      return ref;
    }
    if (const auto* go = dynamic_cast<const GameObject*>(target))
      if (std::string p = store_.PathOf(*go); !p.empty()) return {{"template", p}};
    if (const auto* c = dynamic_cast<const Component*>(target))
      if (std::string p = store_.PathOf(c->gameObject()); !p.empty()) {
        ojson ref{{"template", p}};
        if (!dynamic_cast<const Transform*>(c)) ref["component"] = c->Type().name;
        return ref;
      }
    if (std::string p = store_.PathOf(*target); !p.empty()) return {{"asset", p}};
    log::Warning("scene: cannot write the reference {0} to {1}: it is outside the written tree",
                 where, target->Name());
    return nullptr;
  }

  // What a loader finds at `path`: the first match of each name, as TreeBuilder resolves.
  const GameObject* Resolve(const std::string& path) const {
    const size_t slash = path.find('/');
    const std::string first = path.substr(0, slash);
    for (const GameObject* root : roots_) {
      // The first root with the right name settles the result, even if the rest of the path is
      // missing below it.
      if (root->Name() != first) continue;
      if (slash == std::string::npos) return root;
      const Transform* t = root->transform().Find(std::string_view(path).substr(slash + 1));
      return t ? &t->gameObject() : nullptr;
    }
    return nullptr;
  }

  AssetStore& store_;
  std::vector<const GameObject*> roots_;
  std::map<std::pair<uint32_t, uint32_t>, Known> paths_;
};

}  // namespace

// The root is the only tree indexed, so references to its siblings or parents are not written as
// paths.
ojson WriteObjectTree(const GameObject& root) {
  TreeWriter writer(root.world(), {&root});
  return writer.Write(root, root.Name());
}

ojson WriteScene(World& world, SceneId scene) {
  std::vector<GameObject*> objects = world.RootObjects(scene);
  std::vector<const GameObject*> roots(objects.begin(), objects.end());
  TreeWriter writer(world, roots);
  ojson out;
  out["scene"] = world.SceneName(scene);
  out["objects"] = ojson::array();
  for (const GameObject* root : roots)
    out["objects"].push_back(writer.Write(*root, root->Name()));
  return out;
}

LoadResult SaveTemplate(const GameObject& root, std::string_view path) {
  std::string error;
  // Checked before the path is joined to the asset root, so a refused path never touches the disk.
  if (!CheckContentPath(path, error)) return LoadResult::Fail(error);
  const std::filesystem::path file =
      AssetStore::Of(root.world()).root() / (std::string(path) + ".json");
  std::error_code ec;
  // The error code is not examined: if the directory is missing, opening the file fails and is
  // reported below.
  std::filesystem::create_directories(file.parent_path(), ec);
  ojson doc;
  doc["template"] = WriteObjectTree(root);
  // Opened only after the document is built, because opening already empties an existing file.
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << doc.dump(2) << "\n";
  // A stream that failed to open also fails its writes, so one check covers both.
  if (!out) return LoadResult::Fail(ContentFileLabel(path) + ": cannot write the file");
  return LoadResult::Ok();
}

}  // namespace engine
