#pragma once
// Vectors, rotations and the game's arithmetic rules, on GLM. The world is y-up; Euler angles
// are degrees applied about z, then x, then y. Numerically these match the conventions the
// game's content is authored in (forward +z, right +x).
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <string>

namespace engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Matrix4 = glm::mat4;

/// RGBA colour, each channel 0..1.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  bool operator==(const Color&) const = default;
};

namespace math {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;
/// Vectors at or below this length normalise to zero.
inline constexpr float kNormalizeEpsilon = 1e-5f;

inline const Vector3 kZero{0, 0, 0};
inline const Vector3 kOne{1, 1, 1};
inline const Vector3 kUp{0, 1, 0};
inline const Vector3 kForward{0, 0, 1};
inline const Vector3 kRight{1, 0, 0};
inline const Quaternion kIdentity{1, 0, 0, 0};

float Clamp(float v, float lo, float hi);
float Clamp01(float v);
/// a + (b − a) × clamp01(t).
float Lerp(float a, float b, float t);
Vector2 Lerp(const Vector2& a, const Vector2& b, float t);
Vector3 Lerp(const Vector3& a, const Vector3& b, float t);
Color Lerp(const Color& a, const Color& b, float t);
/// a + (b − a) × t, t not clamped.
Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t);
/// The float ceiling / floor converted to a 32-bit integer.
int32_t CeilToInt(float v);
int32_t FloorToInt(float v);
int32_t RoundToInt(float v);
/// +1 for v ≥ 0, −1 otherwise.
float Sign(float v);
float MoveTowards(float current, float target, float maxDelta);

float Dot(const Vector3& a, const Vector3& b);
/// (a.y·b.z − a.z·b.y, a.z·b.x − a.x·b.z, a.x·b.y − a.y·b.x).
Vector3 Cross(const Vector3& a, const Vector3& b);
float Magnitude(const Vector3& v);
float SqrMagnitude(const Vector3& v);
float Distance(const Vector3& a, const Vector3& b);
/// v / |v|, or zero when |v| ≤ 1e-5.
Vector3 Normalize(const Vector3& v);
Vector2 Normalize(const Vector2& v);
/// Equal when the squared length of the difference is below 1e-10.
bool Equal(const Vector3& a, const Vector3& b);
bool Equal(const Vector2& a, const Vector2& b);
/// Unsigned angle in degrees; 0 when sqrt(|a|²·|b|²) < 1e-15.
float Angle(const Vector3& from, const Vector3& to);
/// Signed angle in degrees about `axis`.
float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis);
Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta);
Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal);
Vector3 Project(const Vector3& v, const Vector3& onNormal);
Vector3 Scale(const Vector3& a, const Vector3& b);

/// Rotation from Euler angles in degrees: about z, then x, then y.
Quaternion Euler(const Vector3& degrees);
inline Quaternion Euler(float x, float y, float z) {
  return Euler(Vector3{x, y, z});
}
/// Euler angles in degrees, each in [0, 360), such that Euler(ToEuler(q)) == q.
Vector3 ToEuler(const Quaternion& q);
Quaternion AngleAxis(float degrees, const Vector3& axis);
/// Rotation whose forward (+z) is `forward` and whose up is `up` made perpendicular to it.
/// Identity for a zero forward.
Quaternion LookRotation(const Vector3& forward, const Vector3& up = kUp);
/// Angle in degrees between two rotations.
float Angle(const Quaternion& a, const Quaternion& b);
Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta);
Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
Quaternion Inverse(const Quaternion& q);
Quaternion FromToRotation(const Vector3& from, const Vector3& to);

std::string ToString(const Vector3& v);
std::string ToString(const Vector2& v);

}  // namespace math
}  // namespace engine
