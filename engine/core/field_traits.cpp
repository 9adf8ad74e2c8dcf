/*
 * Reads the JSON forms that need more than a type check: bounded whole numbers, float lists of a
 * set length, colours and rotations. Each reader returns false with a reason in `error`, which the
 * read functions in the field tables pass on. The colour and rotation readers build on ReadFloats
 * and replace its message with one that names the forms they accept.
 */
#include "engine/core/field_traits.h"

#include <cstdio>

namespace engine {
namespace fields {

std::string Describe(const nlohmann::json& value) {
  std::string text = value.dump();
  // 37 characters and three dots make 40, the longest text let through uncut.
  if (text.size() > 40) text = text.substr(0, 37) + "...";
  return text;
}

bool ReadWhole(const nlohmann::json& in, int64_t lo, uint64_t hi, int64_t& value,
               std::string& error) {
  // A number written as 1.0 is held as floating point and refused here, even though its value is
  // whole.
  if (!in.is_number_integer()) {
    error = "expected a whole number, got " + Describe(in);
    return false;
  }
  bool fits;
  // An unsigned value needs no test against `lo`, because the callers pass 0 or a type's minimum.
  // For an 8-bit signed field `hi` is 127, so 300 is refused.
  if (in.is_number_unsigned()) {
    const uint64_t u = in.get<uint64_t>();
    fits = u <= hi;
    value = static_cast<int64_t>(u);
  } else {
    value = in.get<int64_t>();
    fits = value >= lo && (value < 0 || static_cast<uint64_t>(value) <= hi);
  }
  if (!fits) {
    error = Describe(in) + " is out of range (" + std::to_string(lo) + " to " + std::to_string(hi) +
            ")";
    return false;
  }
  return true;
}

bool ReadFloats(const nlohmann::json& in, float* out, int count, std::string& error) {
  if (!in.is_array() || static_cast<int>(in.size()) != count) {
    error = "expected a list of " + std::to_string(count) + " numbers, got " + Describe(in);
    return false;
  }
  for (int i = 0; i < count; ++i) {
    if (!in[i].is_number()) {
      error = "expected a list of " + std::to_string(count) + " numbers, got " + Describe(in);
      return false;
    }
    out[i] = in[i].get<float>();
  }
  return true;
}

bool ReadColor(const nlohmann::json& in, Color& out, std::string& error) {
  if (in.is_string()) {
    const std::string s = in.get<std::string>();
    unsigned r = 0, g = 0, b = 0, a = 255;
    // "#ff8000" gives 255, 128, 0 and keeps alpha at 255, which becomes about (1, 0.502, 0, 1).
    bool ok =
        s.size() == 7 && s[0] == '#' && std::sscanf(s.c_str() + 1, "%2x%2x%2x", &r, &g, &b) == 3;
    ok = ok || (s.size() == 9 && s[0] == '#' &&
                std::sscanf(s.c_str() + 1, "%2x%2x%2x%2x", &r, &g, &b, &a) == 4);
    if (!ok) {
      error = "expected a colour like \"#rrggbb\", got " + Describe(in);
      return false;
    }
    out = {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    return true;
  }
  // Alpha starts at 1 and stays so when the list has three numbers.
  float c[4] = {1, 1, 1, 1};
  if (in.is_array() && in.size() == 3) {
    if (!ReadFloats(in, c, 3, error)) return false;
  } else if (!ReadFloats(in, c, 4, error)) {
    error = "expected a colour [r, g, b] or [r, g, b, a], got " + Describe(in);
    return false;
  }
  out = {c[0], c[1], c[2], c[3]};
  return true;
}

}  // namespace fields

FieldOps FieldTraits<Quaternion>::MakeOps() {
  return {"rotation", &Copy, nullptr,
          [](const void* f, nlohmann::ordered_json& out) {
            Vector3 e = math::ToEuler(*static_cast<const Quaternion*>(f));
            out = {{"euler", {e.x, e.y, e.z}}};
          },
          [](const nlohmann::json& in, void* f, LoadContext&, std::string& error) {
            auto& q = *static_cast<Quaternion*>(f);
            if (in.is_object() && in.contains("euler")) {
              float e[3];
              if (!fields::ReadFloats(in["euler"], e, 3, error)) return false;
              q = math::Euler(Vector3{e[0], e[1], e[2]});
              return true;
            }
            float v[4];
            if (!fields::ReadFloats(in, v, 4, error)) {
              error = "expected a rotation {\"euler\": [x, y, z]} or [x, y, z, w], got " +
                      fields::Describe(in);
              return false;
            }
            // The list ends with w but the constructor takes w first: [0, 0, 0, 2] becomes w = 2
            // and is normalised to w = 1, no rotation.
            q = glm::normalize(Quaternion(v[3], v[0], v[1], v[2]));
            return true;
          }};
}

}  // namespace engine
