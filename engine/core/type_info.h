#pragma once
// Reflection: one table per component and data-asset type, declaring its designer fields
// (name, member; the default is what construction sets) and its operations callable by name.
// The table drives file loading, Instantiate, the content validator and the developer overlay.
//
//   class Crate : public engine::Component {
//     BH_OBJECT(Crate, engine::Component)
//     int capacity = 10;
//     void Open();
//   };
//   BH_REFLECT(Crate) {
//     return engine::TypeBuilder<Crate>("Crate")
//         .Field<&Crate::capacity>("capacity")
//         .Required<&Crate::lid>("lid")          // loading fails while it is not set
//         .Operation("Open", &Crate::Open)
//         .Build();
//   }
//
// Required fields: a reference must name an object or asset; a list must not be empty and, for
// a list of references, every item must be set. Scenes, templates and data assets are checked
// once all their fields are read; the error names the file, the object path and the field.
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/core/object.h"

namespace engine {

class Component;
class TypeInfo;

/// Maps ids of a copied tree to the ids of their copies; ids outside it map to themselves.
class RefMapper {
 public:
  virtual ~RefMapper() = default;
  virtual ObjectId Map(ObjectId id) const = 0;
};

/// What a field reader needs from the loader: reference resolution and the place of the field.
class LoadContext {
 public:
  virtual ~LoadContext() = default;
  /// Resolves a reference value from a file to a live object of `expected` type.
  /// On failure returns false with a reason in `error`.
  virtual bool ResolveRef(const nlohmann::json& value, const TypeInfo& expected, ObjectId& out,
                          std::string& error) = 0;
};

/// Type-erased operations on one field's storage.
struct FieldOps {
  const char* typeName;
  void (*copy)(const void* src, void* dst);
  void (*remap)(void* field, const RefMapper& mapper);  // nullptr when the type holds no refs
  void (*write)(const void* field, nlohmann::ordered_json& out);
  /// Reads `in` into the field; false with a reason in `error` on a wrong value.
  bool (*read)(const nlohmann::json& in, void* field, LoadContext& ctx, std::string& error);
};

template <class T>
struct FieldTraits;  // specialised per supported field type (see field_traits.h)

struct FieldInfo {
  std::string name;
  void* (*access)(Object& object);
  const FieldOps* ops;
  /// Set for required fields: false with a reason when the field's value does not satisfy it.
  bool (*satisfied)(const void* field, std::string& why) = nullptr;

  bool required() const { return satisfied != nullptr; }
  void* Ptr(Object& o) const { return access(o); }
  const void* Ptr(const Object& o) const { return access(const_cast<Object&>(o)); }
};

/// Argument of an operation called by name from scene wiring.
using OpArg = std::variant<std::monostate, bool, int, float, std::string>;

/// The argument as a P: numbers convert between int and float; a missing or mismatched
/// argument gives P's default.
template <class P>
P ConvertOpArg(const OpArg& arg) {
  if (auto* v = std::get_if<P>(&arg)) return *v;
  if constexpr (std::is_arithmetic_v<P> && !std::is_same_v<P, bool>) {
    if (auto* i = std::get_if<int>(&arg)) return static_cast<P>(*i);
    if (auto* f = std::get_if<float>(&arg)) return static_cast<P>(*f);
  }
  return P{};
}

struct OperationInfo {
  std::string name;
  std::function<void(Object&, const OpArg&)> call;
};

class TypeInfo {
 public:
  std::string name;
  const TypeInfo* base = nullptr;
  /// Lower orders run first in every frame phase; ties go by creation order.
  int executionOrder = 0;
  bool isComponent = false;
  bool hasUpdate = false, hasLateUpdate = false, hasFixedUpdate = false;
  /// Makes a default instance; empty for abstract types.
  std::function<std::unique_ptr<Object>()> create;
  std::vector<FieldInfo> fields;  // this type's own fields, in declaration order
  std::vector<OperationInfo> operations;

  bool IsA(const TypeInfo& other) const;
  /// Own and inherited fields, base first.
  std::vector<const FieldInfo*> AllFields() const;
  const FieldInfo* FindField(std::string_view fieldName) const;
  const OperationInfo* FindOperation(std::string_view opName) const;
  /// Copies every reflected field of `src` into `dst` (same type).
  void CopyFields(const Object& src, Object& dst) const;
  void RemapRefs(Object& object, const RefMapper& mapper) const;
  /// Checks the required fields of `object`; false with "Type.field: reason" in `error`.
  bool CheckRequired(const Object& object, std::string& error) const;
};

namespace types {
void Register(const TypeInfo& info);
const TypeInfo* Find(std::string_view name);
std::vector<const TypeInfo*> All();
}  // namespace types

struct TypeRegistrar {
  explicit TypeRegistrar(const TypeInfo& (*get)()) { types::Register(get()); }
};

template <class M>
struct MemberPointerTraits;
template <class C, class V>
struct MemberPointerTraits<V C::*> {
  using Class = C;
  using Value = V;
};

template <class T>
const FieldOps* FieldOpsFor() {
  static const FieldOps ops = FieldTraits<T>::MakeOps();
  return &ops;
}

template <class T>
struct RequiredCheck {
  static constexpr bool kSupported = false;
};
template <class T>
struct RequiredCheck<Ref<T>> {
  static constexpr bool kSupported = true;
  static bool Satisfied(const void* f, std::string& why) {
    if (static_cast<const Ref<T>*>(f)->Id()) return true;
    why = "required, but not set";
    return false;
  }
};
template <class T>
struct RequiredCheck<std::vector<T>> {
  static constexpr bool kSupported = true;
  static bool Satisfied(const void* f, std::string& why) {
    const auto& list = *static_cast<const std::vector<T>*>(f);
    if (list.empty()) {
      why = "required, but the list is empty";
      return false;
    }
    if constexpr (RequiredCheck<T>::kSupported) {
      for (size_t i = 0; i < list.size(); ++i)
        if (!RequiredCheck<T>::Satisfied(&list[i], why)) {
          why = "item " + std::to_string(i) + ": " + why;
          return false;
        }
    }
    return true;
  }
};

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(std::string name) {
    info_.name = std::move(name);
    if constexpr (!std::is_same_v<T, Object>) info_.base = &T::Super::StaticType();
    if (info_.base) info_.executionOrder = info_.base->executionOrder;
    info_.isComponent = std::is_base_of_v<Component, T>;
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
      info_.create = [] { return std::unique_ptr<Object>(new T()); };
    }
  }

  TypeBuilder& Order(int executionOrder) {
    info_.executionOrder = executionOrder;
    return *this;
  }

  template <auto Member>
  TypeBuilder& Field(std::string name) {
    using MT = MemberPointerTraits<decltype(Member)>;
    static_assert(std::is_base_of_v<typename MT::Class, T>);
    FieldInfo field;
    field.name = std::move(name);
    field.access = [](Object& o) -> void* {
      return &(static_cast<typename MT::Class&>(static_cast<T&>(o)).*Member);
    };
    field.ops = FieldOpsFor<typename MT::Value>();
    info_.fields.push_back(std::move(field));
    return *this;
  }

  /// A field that content must set: a reference, or a list (of references).
  template <auto Member>
  TypeBuilder& Required(std::string name) {
    using Value = typename MemberPointerTraits<decltype(Member)>::Value;
    static_assert(RequiredCheck<Value>::kSupported,
                  "only references and lists can be required fields");
    Field<Member>(std::move(name));
    info_.fields.back().satisfied = &RequiredCheck<Value>::Satisfied;
    return *this;
  }

  TypeBuilder& Operation(std::string name, void (T::*fn)()) {
    info_.operations.push_back(
        {std::move(name), [fn](Object& o, const OpArg&) { (static_cast<T&>(o).*fn)(); }});
    return *this;
  }

  template <class A>
  TypeBuilder& Operation(std::string name, void (T::*fn)(A)) {
    using Plain = std::remove_cvref_t<A>;
    info_.operations.push_back({std::move(name), [fn](Object& o, const OpArg& arg) {
                                  (static_cast<T&>(o).*fn)(ConvertOpArg<Plain>(arg));
                                }});
    return *this;
  }

  TypeInfo Build();

 private:
  TypeInfo info_;
};

}  // namespace engine

/// Declares the reflection hooks of an Object type. Place first in the class body.
#define BH_OBJECT(Type_, Base_)                     \
 public:                                            \
  using Super = Base_;                              \
  using ReflectedType = Type_;                      \
  static const ::engine::TypeInfo& StaticType();    \
  const ::engine::TypeInfo& Type() const override { \
    return StaticType();                            \
  }                                                 \
                                                    \
 private:                                           \
  static ::engine::TypeInfo BuildType();            \
                                                    \
 public:

/// Defines the reflection table of a type; follow with a body returning the built TypeInfo.
/// The body is the type's own (private) BuildType, so private fields can be reflected.
#define BH_REFLECT_NAMED(Type_, Ident_)                                          \
  const ::engine::TypeInfo& Type_::StaticType() {                                \
    static const ::engine::TypeInfo info = Type_::BuildType();                   \
    return info;                                                                 \
  }                                                                              \
  static const ::engine::TypeRegistrar bhRegistrar_##Ident_(&Type_::StaticType); \
  ::engine::TypeInfo Type_::BuildType()

#define BH_REFLECT(Type_) BH_REFLECT_NAMED(Type_, Type_)

// The root type only: Object declares StaticType/Type by hand.
#define BH_REFLECT_ROOT(Type_) BH_REFLECT_NAMED(Type_, Type_)

#include "engine/core/field_traits.h"
#include "engine/core/type_builder_impl.h"
