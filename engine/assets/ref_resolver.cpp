/*
 * Turns a JSON reference from a content file into the ObjectId of an asset, object or component
 * that fits the field's type. ResolveRef checks the shape, then takes the asset, template or ref
 * branch. The last two find a GameObject and hand it to Pick, which chooses the object itself or
 * one of its components. Each failure returns false with a reason in `error`, and `out` is written
 * only on success.
 */
#include "engine/assets/ref_resolver.h"

#include "engine/assets/asset_store.h"
#include "engine/core/field_traits.h"

namespace engine {
namespace {

// Ends in "got " because callers append fields::Describe of the refused value.
const char* const kForms =
    "expected a reference {\"ref\": …}, {\"template\": …} or {\"asset\": …}, got ";

// The key must be present, since at() throws on a missing one; ResolveRef checks contains() before
// each call.
bool ReadText(const nlohmann::json& value, const char* key, std::string& out, std::string& error) {
  const nlohmann::json& v = value.at(key);
  if (!v.is_string()) {
    error = std::string("\"") + key + "\" must be a text, got " + fields::Describe(v);
    return false;
  }
  out = v.get<std::string>();
  return true;
}

}  // namespace

bool RefResolver::ResolveRef(const nlohmann::json& value, const TypeInfo& expected, ObjectId& out,
                             std::string& error) {
  if (!value.is_object()) {
    error = kForms + fields::Describe(value);
    return false;
  }
  // Exactly one form may be present: {} counts 0 and {"ref", "asset"} counts 2, so both are
  // refused.
  const int forms =
      int(value.contains("ref")) + int(value.contains("template")) + int(value.contains("asset"));
  if (forms != 1) {
    error = kForms + fields::Describe(value);
    return false;
  }
  for (const auto& [key, v] : value.items())
    if (key != "ref" && key != "template" && key != "asset" && key != "component") {
      error = "unknown key \"" + key + "\" in a reference";
      return false;
    }
  // contains() has to come first, because operator[] on a const json must not be given a missing
  // key. The pointer looks into `value` and is not owned.
  const nlohmann::json* component = value.contains("component") ? &value["component"] : nullptr;
  std::string path;

  if (value.contains("asset")) {
    if (component) {
      error = "\"component\" goes with \"ref\" or \"template\", not with \"asset\"";
      return false;
    }
    if (!ReadText(value, "asset", path, error)) return false;
    const TypeInfo& asset = Asset::StaticType();
    // The types may be related either way round: a field of an Asset subclass asks the store for
    // that subclass, while a field of a base of Asset asks for plain Asset.
    if (!expected.IsA(asset) && !asset.IsA(expected)) {
      error = "expected " + expected.name + ", got a data asset";
      return false;
    }
    Asset* loaded = store_.LoadAsset(path, expected.IsA(asset) ? expected : asset, error);
    if (!loaded) return false;
    out = loaded->Id();
    return true;
  }

  if (value.contains("template")) {
    if (!ReadText(value, "template", path, error)) return false;
    GameObject* root = store_.LoadTemplate(path, error, /*forInstance=*/false);
    if (!root) return false;
    return Pick(*root, "template \"" + path + "\"", component, expected, out, error);
  }

  if (!ReadText(value, "ref", path, error)) return false;
  GameObject* object = FindInTree(path, error);
  if (!object) return false;
  return Pick(*object, "\"" + path + "\"", component, expected, out, error);
}

// `what` is the already quoted name of the object, used only in messages.
bool RefResolver::Pick(GameObject& object, const std::string& what, const nlohmann::json* component,
                       const TypeInfo& expected, ObjectId& out, std::string& error) {
  if (component) {
    if (!component->is_string()) {
      error = "\"component\" must be a text, got " + fields::Describe(*component);
      return false;
    }
    const std::string name = component->get<std::string>();
    const TypeInfo* type = types::Find(name);
    if (!type) {
      error = "unknown component type \"" + name + "\"";
      return false;
    }
    if (!type->isComponent) {
      error = "\"" + name + "\" is not a component type";
      return false;
    }
    Component* c = object.GetComponent(*type);
    if (!c) {
      error = what + " has no " + name;
      return false;
    }
    // The named type was found on the object, but it must also fit the field.
    if (!c->Type().IsA(expected)) {
      error = "expected " + expected.name + ", got " + c->Type().name;
      return false;
    }
    out = c->Id();
    return true;
  }
  // Tested before components, so a field typed as a base of GameObject receives the object itself.
  if (GameObject::StaticType().IsA(expected)) {
    out = object.Id();
    return true;
  }
  if (!expected.IsA(Component::StaticType())) {
    error = "expected " + expected.name + ", got an object";
    return false;
  }
  Component* c = object.GetComponent(expected);
  if (!c) {
    error = what + " has no " + expected.name;
    return false;
  }
  out = c->Id();
  return true;
}

// Reached only for the "ref" form, as ResolveRef finishes the other two earlier.
GameObject* AssetRefResolver::FindInTree(const std::string&, std::string& error) {
  error = "a data asset has no objects to refer to; use \"asset\" or \"template\"";
  return nullptr;
}

}  // namespace engine
