#pragma once
// Every scene object, component and data asset is an Object with a generation-checked id.
// Ref<T> is the weak handle to one: it reads as absent once the object is destroyed.
#include <cstdint>
#include <string>
#include <type_traits>
#include <typeinfo>

namespace engine {

class TypeInfo;

/// Index and generation of a live object; {0, 0} means none.
struct ObjectId {
  uint32_t index = 0;
  uint32_t generation = 0;
  bool operator==(const ObjectId&) const = default;
  explicit operator bool() const { return index != 0; }
};

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  ObjectId Id() const { return id_; }
  virtual const TypeInfo& Type() const;
  static const TypeInfo& StaticType();
  static TypeInfo BuildType();  // the reflection table, defined by BH_REFLECT

  /// The object's name: a game object's own name, a component's object name, an asset's name.
  virtual const std::string& Name() const;

 private:
  ObjectId id_;
};

/// Stops the process with a message naming the handle's type: an absent Ref was dereferenced,
/// a programmer error. Debug builds check every `->` and `*`; release builds do not.
[[noreturn]] void AbsentRefDereferenced(const std::type_info& type);

/// Process-wide table from ids to live objects.
namespace registry {
/// The live object with this id, or nullptr when it was destroyed or never existed.
Object* Lookup(ObjectId id);
/// Number of live objects (for leak checks in tests).
size_t LiveCount();
}  // namespace registry

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) : id_(object ? static_cast<const Object*>(object)->Id() : ObjectId{}) {}
  Ref(T& object) : id_(static_cast<const Object&>(object).Id()) {}
  template <class U>
  requires std::is_base_of_v<T, U> Ref(const Ref<U>& other) : id_(other.Id()) {}

  /// Builds a handle from a raw id. The caller guarantees the id names a T (or none).
  static Ref FromIdUnchecked(ObjectId id) {
    Ref r;
    r.id_ = id;
    return r;
  }

  /// The object, or nullptr when absent.
  T* Get() const { return static_cast<T*>(registry::Lookup(id_)); }
  T* operator->() const { return Checked(); }
  T& operator*() const { return *Checked(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Ref& o) const { return id_ == o.id_; }
  bool operator==(std::nullptr_t) const { return Get() == nullptr; }
  bool operator==(const T* o) const { return Get() == o; }

  ObjectId Id() const { return id_; }
  ObjectId& MutableId() { return id_; }
  void Reset() { id_ = {}; }

 private:
  T* Checked() const {
    T* object = Get();
#ifndef NDEBUG
    if (!object) AbsentRefDereferenced(typeid(T));
#endif
    return object;
  }

  ObjectId id_;
};

/// True when `object`'s reflected type is `type` or derives from it.
bool IsA(const Object& object, const TypeInfo& type);

/// `object` as a T, or nullptr. A type that declares its own reflection (BH_OBJECT) is checked
/// through it, a pointer walk up the type chain that is far cheaper than dynamic_cast; any
/// other type (an interface, a class without its own BH_OBJECT) falls back to dynamic_cast.
template <class T>
concept OwnReflection = requires {
  typename T::ReflectedType;
}
&&std::is_same_v<typename T::ReflectedType, T>;

template <class T, class From>
T* ObjectCast(From* object) {
  if constexpr (OwnReflection<T>) {
    return object && IsA(*object, T::StaticType()) ? static_cast<T*>(object) : nullptr;
  } else {
    return dynamic_cast<T*>(object);
  }
}

/// The object as a U when it is one, else nullptr.
template <class U, class T>
U* Cast(const Ref<T>& ref) {
  return ObjectCast<U>(ref.Get());
}

}  // namespace engine
