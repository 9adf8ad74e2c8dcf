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
//         .Operation("Open", &Crate::Open)
//         .Build();
//   }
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
    info_.fields.push_back({std::move(name),
                            [](Object& o) -> void* {
                              return &(static_cast<typename MT::Class&>(static_cast<T&>(o)).*
                                       Member);
                            },
                            FieldOpsFor<typename MT::Value>()});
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
  static const ::engine::TypeInfo& StaticType();    \
  const ::engine::TypeInfo& Type() const override { \
    return StaticType();                            \
  }

/// Defines the reflection table of a type; follow with a body returning the built TypeInfo.
#define BH_REFLECT_NAMED(Type_, Ident_)                                          \
  static ::engine::TypeInfo BhBuildType_##Ident_();                              \
  const ::engine::TypeInfo& Type_::StaticType() {                                \
    static const ::engine::TypeInfo info = BhBuildType_##Ident_();               \
    return info;                                                                 \
  }                                                                              \
  static const ::engine::TypeRegistrar bhRegistrar_##Ident_(&Type_::StaticType); \
  static ::engine::TypeInfo BhBuildType_##Ident_()

#define BH_REFLECT(Type_) BH_REFLECT_NAMED(Type_, Type_)

// The root type only: Object declares StaticType/Type by hand.
#define BH_REFLECT_ROOT(Type_) BH_REFLECT_NAMED(Type_, Type_)

#include "engine/core/field_traits.h"
#include "engine/core/type_builder_impl.h"
