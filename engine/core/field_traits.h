/*
 * Gives each supported field type a FieldOps table: a type name, then functions to copy, remap
 * references, write JSON and read JSON. The functions take bare void pointers, so a table may only
 * be used on a field of exactly its own type. Readers check or decode the whole value before they
 * assign, so refused input leaves the field as it was and a reason in `error`. Lists build on the
 * table of their item type, reached through FieldOpsFor, and so can nest.
 */
#pragma once
// Field types the reflection tables understand, with their JSON forms:
//   bool, int32, float, double, string        plain JSON values; whole numbers must fit the
//                                              field's type (no wrap-around)
//   Vector2/3/4, Quaternion                    arrays [x, y, z(, w)]; quaternions also as
//                                              {"euler": [x, y, z]} in degrees
//   Color                                      [r, g, b] or [r, g, b, a], or "#rrggbb(aa)"
//   enums                                      integers from 0 to N-1 for an enum that
//                                              declares its N values with BH_ENUM_SIZE, else
//                                              any value of its underlying type
//   Ref<T>                                     a reference (resolved by the loader)
//   std::vector<T>                             arrays of any of the above
// Other modules add their own specialisations (curves, layer masks).
#include <concepts>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/type_info.h"
#include "engine/math/math.h"

namespace engine {

/// Declares that `Enum_` has the values 0 to Count_-1, so that loading refuses others. Place at
/// namespace scope next to the enum (found by argument-dependent lookup).
#define BH_ENUM_SIZE(Enum_, Count_)     \
  constexpr int64_t BhEnumSize(Enum_) { \
    return Count_;                      \
  }

namespace fields {
// Gives the value's JSON text, shortened for use in an error message.
std::string Describe(const nlohmann::json& value);
/// Reads a whole number within [lo, hi] into `value`; false with a reason otherwise.
bool ReadWhole(const nlohmann::json& in, int64_t lo, uint64_t hi, int64_t& value,
               std::string& error);
// Needs an array of exactly `count` numbers and room for as many in `out`. On failure `out` may be
// partly filled, so callers pass a temporary and not the field itself.
bool ReadFloats(const nlohmann::json& in, float* out, int count, std::string& error);
// List numbers are taken as they are, without clamping, so components above 1 get through; hex
// pairs are divided by 255. `out` is written only on success.
bool ReadColor(const nlohmann::json& in, Color& out, std::string& error);
}  // namespace fields

/// Traits for values copied by assignment and holding no references.
template <class T>
struct PlainFieldTraits {
  // Assigns and does not construct, so `dst` must already hold a live T.
  static void Copy(const void* src, void* dst) {
    *static_cast<T*>(dst) = *static_cast<const T*>(src);
  }
};

// The null entry in the table is the remap function: a type without references has nothing to
// remap, and the list traits test for that null.
template <>
struct FieldTraits<bool> : PlainFieldTraits<bool> {
  static FieldOps MakeOps() {
    return {"bool", &Copy, nullptr,
            [](const void* f, nlohmann::ordered_json& out) { out = *static_cast<const bool*>(f); },
            [](const nlohmann::json& in, void* f, LoadContext&, std::string& error) {
              // Strict on purpose of type: 0, 1 and "true" are refused, not converted.
              if (!in.is_boolean()) {
                error = "expected true or false, got " + fields::Describe(in);
                return false;
              }
              *static_cast<bool*>(f) = in.get<bool>();
              return true;
            }};
  }
};

// Holds when a BhEnumSize overload takes E. The argument only selects the overload; its value
// plays no part in the result.
template <class E>
concept SizedEnum = std::is_enum_v<E> && requires(E e) {
  { BhEnumSize(e) } -> std::convertible_to<int64_t>;
};

// Covers integers and enums alike; bool is integral too but has its own JSON form above. Stored
// chooses between the two traits first and takes ::type afterwards, so underlying_type is never
// asked for the type of a plain integer, which has none.
template <class T>
requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) ||
    std::is_enum_v<T> struct FieldTraits<T> : PlainFieldTraits<T> {
  using Stored = typename std::conditional_t<std::is_enum_v<T>, std::underlying_type<T>,
                                             std::type_identity<T>>::type;
  static FieldOps MakeOps() {
    return {std::is_enum_v<T> ? "enum" : "int", &PlainFieldTraits<T>::Copy, nullptr,
            [](const void* f, nlohmann::ordered_json& out) {
              // Widened to 64 bits so that enums and character-sized integers come out as JSON
              // numbers.
              out = static_cast<int64_t>(*static_cast<const T*>(f));
            },
            [](const nlohmann::json& in, void* f, LoadContext&, std::string& error) {
              // Without a declared size the limits are those of the stored type, for example -128
              // to 127 for a signed 8-bit field.
              int64_t lo = static_cast<int64_t>(std::numeric_limits<Stored>::min());
              uint64_t hi = static_cast<uint64_t>(std::numeric_limits<Stored>::max());
              if constexpr (SizedEnum<T>) {
                // An enum declared with 3 values gets the range 0 to 2, so 3 is refused even
                // though its underlying type could hold it.
                lo = 0;
                hi = static_cast<uint64_t>(BhEnumSize(T{}) - 1);
              }
              // Checked at 64 bits before narrowing. Cast straight to a signed 8-bit field, 300
              // would turn into 44.
              int64_t value = 0;
              if (!fields::ReadWhole(in, lo, hi, value, error)) return false;
              *static_cast<T*>(f) = static_cast<T>(value);
              return true;
            }};
  }
};

// Serves float and double, and both report the type name "float".
template <class T>
requires std::is_floating_point_v<T>
struct FieldTraits<T> : PlainFieldTraits<T> {
  static FieldOps MakeOps() {
    return {"float", &PlainFieldTraits<T>::Copy, nullptr,
            [](const void* f, nlohmann::ordered_json& out) { out = *static_cast<const T*>(f); },
            [](const nlohmann::json& in, void* f, LoadContext&, std::string& error) {
              // Whole numbers pass as well, so 2 in the JSON loads as 2.0.
              if (!in.is_number()) {
                error = "expected a number, got " + fields::Describe(in);
                return false;
              }
              *static_cast<T*>(f) = in.get<T>();
              return true;
            }};
  }
};

template <>
struct FieldTraits<std::string> : PlainFieldTraits<std::string> {
  static FieldOps MakeOps() {
    return {"string", &Copy, nullptr,
            [](const void* f, nlohmann::ordered_json& out) {
              out = *static_cast<const std::string*>(f);
            },
            [](const nlohmann::json& in, void* f, LoadContext&, std::string& error) {
              // Numbers and booleans are not turned into text; they are refused.
              if (!in.is_string()) {
                error = "expected a text, got " + fields::Describe(in);
                return false;
              }
              *static_cast<std::string*>(f) = in.get<std::string>();
              return true;
            }};
  }
};

// V must allow indexing from 0 to N-1. N may be at most 4, the size of the buffer the reader
// decodes into.
template <class V, int N>
struct VectorFieldTraits : PlainFieldTraits<V> {
  static FieldOps MakeOps() {
    return {N == 2   ? "vector2"
            : N == 3 ? "vector3"
                     : "vector4",
            &PlainFieldTraits<V>::Copy, nullptr,
            [](const void* f, nlohmann::ordered_json& out) {
              const V& v = *static_cast<const V*>(f);
              // Made an array first, so that the numbers are appended to a list whatever `out`
              // held before.
              out = nlohmann::ordered_json::array();
              for (int i = 0; i < N; ++i)
                out.push_back(v[i]);
            },
            [](const nlohmann::json& in, void* f, LoadContext&, std::string& error) {
              // Decoded here first, since ReadFloats can fail after storing some of the numbers:
              // [1, 2, "x"] must not change x and y of the field.
              float tmp[4];
              if (!fields::ReadFloats(in, tmp, N, error)) return false;
              V& v = *static_cast<V*>(f);
              for (int i = 0; i < N; ++i)
                v[i] = tmp[i];
              return true;
            }};
  }
};

template <>
struct FieldTraits<Vector2> : VectorFieldTraits<Vector2, 2> {};
template <>
struct FieldTraits<Vector3> : VectorFieldTraits<Vector3, 3> {};
template <>
struct FieldTraits<Vector4> : VectorFieldTraits<Vector4, 4> {};

template <>
struct FieldTraits<Quaternion> : PlainFieldTraits<Quaternion> {
  static FieldOps MakeOps();
};

template <>
struct FieldTraits<Color> : PlainFieldTraits<Color> {
  static FieldOps MakeOps() {
    return {"color", &Copy, nullptr,
            [](const void* f, nlohmann::ordered_json& out) {
              // Alpha is written even when it is 1, so a colour loaded from "#rrggbb" is saved as
              // four numbers.
              const Color& c = *static_cast<const Color*>(f);
              out = {c.r, c.g, c.b, c.a};
            },
            [](const nlohmann::json& in, void* f, LoadContext&, std::string& error) {
              return fields::ReadColor(in, *static_cast<Color*>(f), error);
            }};
  }
};

// Works on the stored id alone and never touches the object referred to. Copying keeps the same
// id; pointing the copy at another object is the separate remap step.
template <class T>
struct FieldTraits<Ref<T>> {
  static FieldOps MakeOps() {
    return {"reference",
            [](const void* src, void* dst) {
              *static_cast<Ref<T>*>(dst) = *static_cast<const Ref<T>*>(src);
            },
            [](void* f, const RefMapper& mapper) {
              // Replaces the id in place with whatever the mapper returns for it.
              auto& r = *static_cast<Ref<T>*>(f);
              r.MutableId() = mapper.Map(r.Id());
            },
            [](const void* f, nlohmann::ordered_json& out) {
              // References are written by the scene writer, which knows the paths.
              const auto& r = *static_cast<const Ref<T>*>(f);
              // Only the index part of the id is written, without its generation; an empty
              // reference becomes null.
              out = r.Id() ? nlohmann::ordered_json{{"id", r.Id().index}} : nullptr;
            },
            [](const nlohmann::json& in, void* f, LoadContext& ctx, std::string& error) {
              auto& r = *static_cast<Ref<T>*>(f);
              // Null is a valid value that clears the reference, and it never reaches the
              // resolver.
              if (in.is_null()) {
                r.Reset();
                return true;
              }
              ObjectId id;
              // The resolver gets T's type along with the JSON. If it refuses, the field keeps its
              // old reference.
              if (!ctx.ResolveRef(in, T::StaticType(), id, error)) return false;
              r = Ref<T>::FromIdUnchecked(id);
              return true;
            }};
  }
};

// The table has a remap function only if the item type has one: a list of integers gets null,
// while a list of references, or a list of such lists, gets Remap.
template <class T>
struct FieldTraits<std::vector<T>> {
  static FieldOps MakeOps() {
    return {"list",
            [](const void* src, void* dst) {
              auto& d = *static_cast<std::vector<T>*>(dst);
              const auto& s = *static_cast<const std::vector<T>*>(src);
              // Sized before copying because the item's copy function assigns to an existing
              // element. New elements are default-constructed, which T must allow.
              d.resize(s.size());
              const FieldOps* item = FieldOpsFor<T>();
              for (size_t i = 0; i < s.size(); ++i)
                item->copy(&s[i], &d[i]);
            },
            FieldOpsFor<T>()->remap ? &Remap : nullptr,
            [](const void* f, nlohmann::ordered_json& out) {
              out = nlohmann::ordered_json::array();
              for (const T& v : *static_cast<const std::vector<T>*>(f)) {
                nlohmann::ordered_json item;
                FieldOpsFor<T>()->write(&v, item);
                out.push_back(std::move(item));
              }
            },
            [](const nlohmann::json& in, void* f, LoadContext& ctx, std::string& error) {
              if (!in.is_array()) {
                error = "expected a list, got " + fields::Describe(in);
                return false;
              }
              // Items are read into a separate list that replaces the field's only after the last
              // one succeeds. A bad third item therefore leaves the old list whole.
              std::vector<T> values(in.size());
              for (size_t i = 0; i < in.size(); ++i) {
                if (!FieldOpsFor<T>()->read(in[i], &values[i], ctx, error)) {
                  // Positions count from 0 and stack up in nested lists: a bad number at position
                  // 2 of the inner list at position 1 reports "item 1: item 2: expected a number".
                  error = "item " + std::to_string(i) + ": " + error;
                  return false;
                }
              }
              *static_cast<std::vector<T>*>(f) = std::move(values);
              return true;
            }};
  }
  // Calls the item's remap without a null test, as the table offers this function only where that
  // one exists.
  static void Remap(void* f, const RefMapper& mapper) {
    for (T& v : *static_cast<std::vector<T>*>(f))
      FieldOpsFor<T>()->remap(&v, mapper);
  }
};

}  // namespace engine
