#pragma once
// Reference values in content files, resolved for a field of an expected type:
//   {"ref": "Cart/WheelFL"}                         an object (or its Transform) of the file
//   {"ref": "Cart", "component": "Wheel"}           a component on it
//   {"template": "templates/crate"}                 a template's root object
//   {"template": "...", "component": "Crate"}       a component on a template's root
//   {"asset": "data/inputProvider"}                 a data asset
// Without "component", a component-typed field takes the first component that is the
// field's type (or derived from it).
#include <string>

#include "engine/core/type_info.h"

namespace engine {

class AssetStore;
class GameObject;

class RefResolver : public LoadContext {
 public:
  explicit RefResolver(AssetStore& store) : store_(store) {}

  bool ResolveRef(const nlohmann::json& value, const TypeInfo& expected, ObjectId& out,
                  std::string& error) override;

 protected:
  /// The object at `path` ("/"-separated names from a top-level object of this file), or
  /// nullptr with a reason in `error`.
  virtual GameObject* FindInTree(const std::string& path, std::string& error) = 0;

  AssetStore& store_;

 private:
  static bool Pick(GameObject& object, const std::string& what, const nlohmann::json* component,
                   const TypeInfo& expected, ObjectId& out, std::string& error);
};

/// Resolver for files without objects (data assets): "ref" values are refused.
class AssetRefResolver final : public RefResolver {
 public:
  using RefResolver::RefResolver;

 protected:
  GameObject* FindInTree(const std::string& path, std::string& error) override;
};

}  // namespace engine
