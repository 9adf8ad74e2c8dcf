#include "engine/scene/tree_builder.h"

#include <initializer_list>
#include <optional>
#include <string_view>

#include "engine/assets/asset_store.h"
#include "engine/core/field_traits.h"

namespace engine {
namespace {

// Deeper nesting than any real scene, shallow enough for recursive tree walks.
constexpr int kMaxDepth = 100;

using json = nlohmann::json;

/// Makes `scene` the active scene while top-level objects are created into it.
class ActiveSceneScope {
 public:
  // previous_ is taken before the body switches scenes, so the destructor can bring back the
  // caller's active scene on any way out.
  ActiveSceneScope(World& world, SceneId scene) : world_(world), previous_(world.activeScene()) {
    world_.SetActiveScene(scene);
  }
  ~ActiveSceneScope() { world_.SetActiveScene(previous_); }

 private:
  World& world_;
  SceneId previous_;
};

/// The first key of `object` that is not in `allowed`, if any.
std::optional<std::string> UnknownKey(const json& object,
                                      std::initializer_list<std::string_view> allowed) {
  // nlohmann::json keeps object keys sorted, so of several unknown keys the alphabetically first
  // is reported, not the first in the file.
  for (auto it = object.begin(); it != object.end(); ++it) {
    bool known = false;
    for (std::string_view a : allowed)
      known = known || it.key() == a;
    if (!known) return it.key();
  }
  return std::nullopt;
}

// Built by appending: GCC 12 misreports "literal" + string + "literal" (-Wrestrict).
std::string Quoted(std::string_view text) {
  std::string out(1, '"');
  out.append(text).push_back('"');
  return out;
}

/// The ":" between object path and component type in a "set" key, skipping "::" in names.
size_t FindPathColon(std::string_view key) {
  // In "Lid:engine::Crate.capacity" the colon at 3 stands alone and is returned, while those at 10
  // and 11 touch each other and are skipped. A key starting with a single ":" gives 0, which
  // ApplySet reads as an empty object path.
  for (size_t i = 0; i < key.size(); ++i) {
    if (key[i] != ':') continue;
    const bool doubled = (i + 1 < key.size() && key[i + 1] == ':') || (i > 0 && key[i - 1] == ':');
    if (!doubled) return i;
  }
  return std::string_view::npos;
}

}  // namespace

TreeBuilder::TreeBuilder(World& world, AssetStore& store, std::string file, Mode mode,
                         SceneId scene)
    : RefResolver(store), world_(world), file_(std::move(file)), mode_(mode), scene_(scene) {}

TreeBuilder::~TreeBuilder() = default;

std::string TreeBuilder::At(const std::string& path) const {
  return file_ + ": " + path + ": ";
}

// Walks the lists depth first with its own stack, so deep nesting is reported as an error instead
// of using up the call stack. For A with children B and C, followed by D, the entries come out as
// A, B, C, D with parents -1, 0, 0, -1. The entries keep pointers into the JSON, not copies.
bool TreeBuilder::Prepare(const json& entries, std::string& error) {
  struct Item {
    const json* entry;
    int parent;
    int depth;
    std::string label;
  };
  std::vector<Item> stack;
  auto pushList = [&](const json& list, int parent, int depth, const std::string& prefix) {
    // Pushed last to first, so that popping from the back visits the list in file order.
    for (size_t i = list.size(); i-- > 0;) {
      const json& e = list[i];
      // An entry without a usable name is labelled by its position, so the third child of Crate
      // shows as "Crate/[2]" in messages. Whether the name may be missing is decided later, in
      // CreateEntry.
      const bool named = e.is_object() && e.contains("name") && e["name"].is_string();
      std::string label = named ? e["name"].get<std::string>() : std::string(1, '[');
      if (!named) label.append(std::to_string(i)).push_back(']');
      stack.push_back({&e, parent, depth, prefix.empty() ? label : prefix + "/" + label});
    }
  };
  pushList(entries, -1, 1, "");
  while (!stack.empty()) {
    // Moved out before the pop because pushList below may reallocate the stack while label and
    // depth are still in use.
    Item item = std::move(stack.back());
    stack.pop_back();
    const json& e = *item.entry;
    if (!e.is_object()) {
      error = At(item.label) + "an object entry must be a JSON object, got " + fields::Describe(e);
      return false;
    }
    if (item.depth > kMaxDepth) {
      error =
          At(item.label) + "objects nested deeper than " + std::to_string(kMaxDepth) + " levels";
      return false;
    }
    // Children refer to their parent by index, since a pointer into entries_ would dangle when the
    // vector grows.
    const int index = static_cast<int>(entries_.size());
    entries_.push_back({&e, item.parent, item.label, {}, {}, {}});
    if (!e.contains("children")) continue;
    if (!e["children"].is_array()) {
      error =
          At(item.label) + "\"children\" must be a list, got " + fields::Describe(e["children"]);
      return false;
    }
    pushList(e["children"], index, item.depth + 1, item.label);
  }
  return true;
}

// With 5 entries and a budget of 3, the first call creates entries 0 to 2 and the second 3 and 4.
// created_ moves on only after an entry succeeds, so it never counts a half-made one.
bool TreeBuilder::CreateStep(size_t budget, std::string& error) {
  for (; budget > 0 && created_ < entries_.size(); --budget) {
    if (!CreateEntry(entries_[created_], error)) return false;
    ++created_;
  }
  // No later entry can need the holder once all are created. It is removed here so that it does
  // not stay behind as an extra object in the finished scene.
  if (created() && holder_) {
    world_.DestroyImmediate(holder_.Get());
    holder_.Reset();
  }
  return true;
}

bool TreeBuilder::ReadStep(size_t budget, std::string& error) {
  // An empty list is finished from the start, so it passes without reading anything.
  if (finished()) return true;
  // Bounded by created_, not by the number of entries: an entry that has no object yet is never
  // read.
  for (; budget > 0 && read_ < created_; --budget) {
    if (!ReadEntry(entries_[read_], error)) return false;
    ++read_;
  }
  // Template copies and "set" overrides are in place only once every entry is read.
  if (!finished()) return true;
  // Starts from the roots and walks the live trees, because objects inside a template copy have no
  // entry of their own. A root that has been destroyed is skipped.
  for (const Root& root : roots_)
    if (GameObject* go = root.object.Get(); go && !CheckRequired(*go, go->Name(), error))
      return false;
  return true;
}

// Depth first, and stops at the first component with a required field unset. The path is put
// together from the current object names, which also covers children that came from a template.
bool TreeBuilder::CheckRequired(const GameObject& object, const std::string& path,
                                std::string& error) const {
  for (const auto& c : object.components()) {
    std::string why;
    if (!c->Type().CheckRequired(*c, why)) {
      error = At(path) + why;
      return false;
    }
  }
  for (int i = 0; i < object.ChildCount(); ++i) {
    const GameObject& child = *object.Child(i);
    if (!CheckRequired(child, path + "/" + child.Name(), error)) return false;
  }
  return true;
}

// Takes the roots in reverse order of creation, skipping those already gone. The entries and both
// cursors keep their values, so a discarded builder cannot be used to build again.
void TreeBuilder::Discard() {
  for (auto it = roots_.rbegin(); it != roots_.rend(); ++it)
    if (GameObject* go = it->object.Get()) world_.DestroyImmediate(go);
  // The holder still exists when creation stopped before the last entry, and it is not among the
  // roots.
  if (GameObject* h = holder_.Get()) world_.DestroyImmediate(h);
  roots_.clear();
  holder_.Reset();
}

// ---------------------------------------------------------------------------------------------
// Pass 1: objects, placement, components

bool TreeBuilder::CreateEntry(Entry& entry, std::string& error) {
  const json& e = *entry.json;
  const bool instance = e.contains("template");
  const std::optional<std::string> bad =
      instance ? UnknownKey(e, {"template", "name", "active", "position", "rotation", "scale",
                                "keep", "components", "children", "set"})
               : UnknownKey(e, {"name", "active", "position", "rotation", "scale", "keep",
                                "components", "children"});
  if (bad) {
    error = At(entry.label) + "unknown key " + Quoted(*bad);
    return false;
  }
  GameObject* parent = nullptr;
  if (entry.parent >= 0) {
    parent = entries_[entry.parent].object.Get();
    if (!parent) {
      error = At(entry.label) + "its parent was destroyed while loading";
      return false;
    }
  }
  std::string name;
  if (e.contains("name")) {
    if (!e["name"].is_string()) {
      error = At(entry.label) + "\"name\" must be a text, got " + fields::Describe(e["name"]);
      return false;
    }
    name = e["name"].get<std::string>();
  } else if (!instance) {
    error = At(entry.label) + "an object needs a \"name\"";
    return false;
  }

  GameObject* go = nullptr;
  bool activeSelf = true;
  if (instance) {
    if (!e["template"].is_string()) {
      error =
          At(entry.label) + "\"template\" must be a text, got " + fields::Describe(e["template"]);
      return false;
    }
    std::string nested;
    const GameObject* original = store_.LoadTemplate(e["template"].get<std::string>(), nested);
    if (!original) {
      error = At(entry.label) + nested;
      return false;
    }
    go = Copy(*original, parent, activeSelf);
    if (e.contains("name")) go->SetName(name);
  } else {
    go = NewObject(name, parent);
  }
  entry.object = go;
  entry.path = parent ? entries_[entry.parent].path + "/" + go->Name() : go->Name();
  const bool top = entry.parent < 0;
  if (top) roots_.push_back({go, true, false});

  if (e.contains("active")) {
    if (!e["active"].is_boolean()) {
      error =
          At(entry.path) + "\"active\" must be true or false, got " + fields::Describe(e["active"]);
      return false;
    }
    activeSelf = e["active"].get<bool>();
  }
  // Top-level scene objects stay inactive until the whole scene is in place.
  if (top && mode_ == Mode::kScene) {
    roots_.back().active = activeSelf;
  } else {
    go->SetActive(activeSelf);
  }

  if (!ReadPlacement(e, go->transform(), entry.path, error)) return false;
  if (e.contains("keep")) {
    if (!e["keep"].is_boolean()) {
      error = At(entry.path) + "\"keep\" must be true or false, got " + fields::Describe(e["keep"]);
      return false;
    }
    if (e["keep"].get<bool>() && !(top && mode_ == Mode::kScene)) {
      error = At(entry.path) + "\"keep\" is only for top-level objects of a scene";
      return false;
    }
    if (top) roots_.back().keep = e["keep"].get<bool>();
  }
  if (e.contains("set") && !e["set"].is_object()) {
    error = At(entry.path) + "\"set\" must be a JSON object, got " + fields::Describe(e["set"]);
    return false;
  }
  return AddComponents(entry, *go, error);
}

bool TreeBuilder::AddComponents(Entry& entry, GameObject& object, std::string& error) {
  const json& e = *entry.json;
  if (!e.contains("components")) return true;
  const json& list = e["components"];
  if (!list.is_array()) {
    error = At(entry.path) + "\"components\" must be a list, got " + fields::Describe(list);
    return false;
  }
  // Components are added in list order and their fields only queued, because a field may refer to
  // an object further down the file.
  for (size_t i = 0; i < list.size(); ++i) {
    const json& c = list[i];
    const std::string where = At(entry.path) + "components[" + std::to_string(i) + "]: ";
    if (!c.is_object()) {
      error = where + "expected {\"type\": …}, got " + fields::Describe(c);
      return false;
    }
    if (const auto bad = UnknownKey(c, {"type", "enabled", "fields"})) {
      error = where + "unknown key " + Quoted(*bad);
      return false;
    }
    if (!c.contains("type") || !c["type"].is_string()) {
      error = where + "\"type\" must be a component type name";
      return false;
    }
    const std::string typeName = c["type"].get<std::string>();
    const TypeInfo* type = types::Find(typeName);
    if (!type) {
      error = At(entry.path) + "unknown component type " + Quoted(typeName);
      return false;
    }
    if (!type->isComponent) {
      error = At(entry.path) + Quoted(typeName) + " is not a component type";
      return false;
    }
    // A second Transform would compete with the one that placement is written to, so it is refused
    // with a pointer to the right keys.
    if (type == &Transform::StaticType()) {
      error = At(entry.path) +
              "every object has its Transform; set \"position\", \"rotation\" and \"scale\"";
      return false;
    }
    if (!type->create) {
      error = At(entry.path) + typeName + " cannot be created (it is abstract)";
      return false;
    }
    if (c.contains("enabled") && !c["enabled"].is_boolean()) {
      error = where + "\"enabled\" must be true or false, got " + fields::Describe(c["enabled"]);
      return false;
    }
    const json* fieldsJson = c.contains("fields") ? &c["fields"] : nullptr;
    if (fieldsJson && !fieldsJson->is_object()) {
      error = At(entry.path) + typeName + ": \"fields\" must be a JSON object, got " +
              fields::Describe(*fieldsJson);
      return false;
    }
    Component* component = object.AddComponent(*type);
    if (!component) {
      error = At(entry.path) + "cannot add " + typeName;
      return false;
    }
    // Only false has an effect; a missing key or true leaves the component as it was created.
    if (c.contains("enabled") && !c["enabled"].get<bool>()) component->SetEnabled(false);
    entry.components.push_back({component, fieldsJson});
  }
  return true;
}

GameObject* TreeBuilder::NewObject(const std::string& name, GameObject* parent) {
  if (mode_ == Mode::kTemplate) {
    GameObject* go = world_.CreateTemplate(name, parent ? &parent->transform() : nullptr);
    // Only the top of a template tree is moved to the kept scene; its children hang below it.
    if (!parent) world_.DontDestroyOnLoad(*go);
    return go;
  }
  // Children of an inactive top-level object are created inactive: no lifecycle call runs.
  if (parent) return world_.CreateGameObject(name, &parent->transform());
  // An object without a parent lands in the active scene, so that is switched for the length of
  // the creation.
  ActiveSceneScope scope(world_, scene_);
  GameObject* go = world_.CreateGameObject(name);
  // Must happen before components are added, or they would wake while the tree is still
  // incomplete.
  go->SetActive(false);
  return go;
}

// activeSelf receives the template's own state, so that CreateEntry can still let "active"
// override it.
GameObject* TreeBuilder::Copy(const GameObject& original, GameObject* parent, bool& activeSelf) {
  if (parent) {
    GameObject* go = world_.Instantiate(original, &parent->transform());
    activeSelf = go->activeSelf();
    return go;
  }
  // A top-level copy is made under the inactive holder, so that it wakes nothing, and then
  // moved to the top level (it keeps the holder's scene).
  GameObject* go = world_.Instantiate(original, &Holder()->transform());
  // Read before the next line clears it, otherwise every top-level instance in a scene would count
  // as inactive.
  activeSelf = go->activeSelf();
  // Has to come before the copy leaves the holder; at the top level no inactive parent would keep
  // it asleep.
  if (mode_ == Mode::kScene) go->SetActive(false);
  go->transform().SetParent(nullptr, false);
  return go;
}

GameObject* TreeBuilder::Holder() {
  // One holder serves all entries and slices, and a new one is made if it was destroyed in
  // between. It is kept out of roots_, so the caller never activates it.
  if (GameObject* h = holder_.Get()) return h;
  GameObject* h = NewObject("(loading)", nullptr);
  holder_ = h;
  return h;
}

// ---------------------------------------------------------------------------------------------
// Pass 2: fields and overrides

bool TreeBuilder::ReadEntry(Entry& entry, std::string& error) {
  GameObject* go = entry.object.Get();
  if (!go) {
    error = At(entry.path) + "the object was destroyed while loading";
    return false;
  }
  // An entry's own fields are read before "set", so where both name the same field, the override
  // wins.
  for (const PendingComponent& pending : entry.components) {
    Component* c = pending.component.Get();
    if (!c) {
      error = At(entry.path) + "a component was destroyed while loading";
      return false;
    }
    if (pending.fields && !ReadFields(*c, *pending.fields, entry.path, error)) return false;
  }
  if (entry.json->contains("set")) return ApplySet(entry, *go, error);
  return true;
}

bool TreeBuilder::ReadFields(Component& component, const json& fieldsJson, const std::string& path,
                             std::string& error) {
  const TypeInfo& type = component.Type();
  // Fields not listed keep the value they got at creation or from the template.
  for (const auto& [key, value] : fieldsJson.items()) {
    const FieldInfo* field = type.FindField(key);
    if (!field) {
      error = At(path) + type.name + "." + key + ": unknown field";
      return false;
    }
    std::string why;
    // The value is written straight into the component. The builder passes itself as the resolver,
    // so paths in references end up in FindInTree.
    if (!field->ops->read(value, field->Ptr(component), *this, why)) {
      error = At(path) + type.name + "." + key + ": " + why;
      return false;
    }
  }
  return true;
}

bool TreeBuilder::ReadPlacement(const json& e, Transform& t, const std::string& path,
                                std::string& error) {
  // Reads the key `name`, when present, into `value` (a Vector3 or a Quaternion) and applies it.
  auto read = [&](const char* name, auto value, auto apply) {
    if (!e.contains(name)) return true;
    std::string why;
    if (!FieldOpsFor<decltype(value)>()->read(e[name], &value, *this, why)) {
      error = At(path) + name + ": " + why;
      return false;
    }
    apply(value);
    return true;
  };
  return read("position", Vector3{}, [&](const Vector3& p) { t.SetLocalPosition(p); }) &&
         read("rotation", Quaternion{}, [&](const Quaternion& q) { t.SetLocalRotation(q); }) &&
         read("scale", Vector3{}, [&](const Vector3& s) { t.SetLocalScale(s); });
}

bool TreeBuilder::ApplySet(Entry& entry, GameObject& object, std::string& error) {
  for (const auto& [key, value] : (*entry.json)["set"].items()) {
    const std::string where = At(entry.path) + "set " + Quoted(key) + ": ";
    const size_t colon = FindPathColon(key);
    const size_t dot = key.rfind('.');
    if (colon == std::string::npos || dot == std::string::npos || dot < colon) {
      error = where + "expected \"Path/In/Template:ComponentType.field\"";
      return false;
    }
    const std::string objectPath = key.substr(0, colon);
    const std::string typeName = key.substr(colon + 1, dot - colon - 1);
    const std::string fieldName = key.substr(dot + 1);
    GameObject* target = &object;
    if (!objectPath.empty()) {
      Transform* t = object.transform().Find(objectPath);
      if (!t) {
        error = where + "no object " + Quoted(objectPath) + " in the instance";
        return false;
      }
      target = &t->gameObject();
    }
    const std::string targetPath = objectPath.empty() ? entry.path : entry.path + "/" + objectPath;
    // An object's placement is its Transform's: "Sign:Transform.position" moves a child.
    if (typeName == "Transform") {
      if (fieldName != "position" && fieldName != "rotation" && fieldName != "scale") {
        error = where + "a Transform sets only position, rotation or scale";
        return false;
      }
      if (!ReadPlacement(json{{fieldName, value}}, target->transform(), targetPath, error))
        return false;
      continue;
    }
    const TypeInfo* type = types::Find(typeName);
    if (!type || !type->isComponent) {
      error = where + "unknown component type " + Quoted(typeName);
      return false;
    }
    Component* c = target->GetComponent(*type);
    if (!c) {
      error = where + Quoted(objectPath.empty() ? entry.path : objectPath) + " has no " + typeName;
      return false;
    }
    if (!ReadFields(*c, json{{fieldName, value}}, targetPath, error)) return false;
  }
  return true;
}

// Searches only the roots of this file, so a reference cannot reach objects of other loaded
// scenes. "Crate/Lid/Hinge" picks the root "Crate" and leaves "Lid/Hinge" to Transform::Find.
GameObject* TreeBuilder::FindInTree(const std::string& path, std::string& error) {
  const size_t slash = path.find('/');
  const std::string first = path.substr(0, slash);
  for (const Root& root : roots_) {
    GameObject* go = root.object.Get();
    if (!go || go->Name() != first) continue;
    if (slash == std::string::npos) return go;
    if (Transform* t = go->transform().Find(std::string_view(path).substr(slash + 1)))
      return &t->gameObject();
    break;  // names resolve to their first match, as Transform::Find does
  }
  error = "no object at " + Quoted(path);
  return nullptr;
}

}  // namespace engine
