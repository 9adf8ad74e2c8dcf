/*
 * Scalar, vector and quaternion helpers that pin down the edge cases GLM leaves to the caller.
 * Degenerate input gives a defined result: short vectors normalise to zero, and rotations built
 * from them become the identity. Cosines are clamped before acos, since rounding can push them
 * just past 1 and give NaN. Angles are degrees at the interface and radians inside; the rotation
 * builders rest on Normalize() and its exact zero result.
 */
#include "engine/math/math.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace engine::math {

// NaN fails both comparisons and comes back unchanged.
float Clamp(float v, float lo, float hi) {
  return v < lo ? lo : (v > hi ? hi : v);
}
float Clamp01(float v) {
  return Clamp(v, 0.0f, 1.0f);
}
float Lerp(float a, float b, float t) {
  return a + (b - a) * Clamp01(t);
}
Vector2 Lerp(const Vector2& a, const Vector2& b, float t) {
  return a + (b - a) * Clamp01(t);
}
Vector3 Lerp(const Vector3& a, const Vector3& b, float t) {
  return a + (b - a) * Clamp01(t);
}
Color Lerp(const Color& a, const Color& b, float t) {
  t = Clamp01(t);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}
Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) {
  return a + (b - a) * t;
}

int32_t CeilToInt(float v) {
  return static_cast<int32_t>(std::ceil(v));
}
int32_t FloorToInt(float v) {
  return static_cast<int32_t>(std::floor(v));
}
int32_t RoundToInt(float v) {
  // In the default rounding mode halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4.
  return static_cast<int32_t>(std::nearbyint(v));
}
float Sign(float v) {
  return v >= 0.0f ? 1.0f : -1.0f;
}

float MoveTowards(float current, float target, float maxDelta) {
  // Landing exactly on the target prevents overshoot: from 9 towards 10 with a step of 3 gives 10,
  // not 12.
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + Sign(target - current) * maxDelta;
}

float Dot(const Vector3& a, const Vector3& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vector3 Cross(const Vector3& a, const Vector3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float SqrMagnitude(const Vector3& v) {
  return Dot(v, v);
}
float Magnitude(const Vector3& v) {
  return std::sqrt(SqrMagnitude(v));
}
float Distance(const Vector3& a, const Vector3& b) {
  return Magnitude(a - b);
}

Vector3 Normalize(const Vector3& v) {
  float len = Magnitude(v);
  return len > kNormalizeEpsilon ? v / len : kZero;
}

Vector2 Normalize(const Vector2& v) {
  float len = std::sqrt(v.x * v.x + v.y * v.y);
  return len > kNormalizeEpsilon ? v / len : Vector2{0, 0};
}

bool Equal(const Vector3& a, const Vector3& b) {
  // Compares squared lengths, so the tolerance is a distance of 1e-5.
  return SqrMagnitude(a - b) < 1e-10f;
}
bool Equal(const Vector2& a, const Vector2& b) {
  Vector2 d = a - b;
  return d.x * d.x + d.y * d.y < 1e-10f;
}

float Angle(const Vector3& from, const Vector3& to) {
  float denom = std::sqrt(SqrMagnitude(from) * SqrMagnitude(to));
  if (denom < 1e-15f) return 0.0f;
  float d = Clamp(Dot(from, to) / denom, -1.0f, 1.0f);
  return std::acos(d) * kRad2Deg;
}

float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
  float angle = Angle(from, to);
  // The cross product gives the turning direction: from forward to right about up is +90, the
  // reverse −90.
  return Dot(axis, Cross(from, to)) < 0.0f ? -angle : angle;
}

Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta) {
  Vector3 d = target - current;
  float sq = SqrMagnitude(d);
  // The zero test also guards the division below. A negative step skips the snap and moves away
  // from the target.
  if (sq == 0.0f || (maxDistanceDelta >= 0.0f && sq <= maxDistanceDelta * maxDistanceDelta))
    return target;
  return current + d / std::sqrt(sq) * maxDistanceDelta;
}

Vector3 Project(const Vector3& v, const Vector3& onNormal) {
  float sq = SqrMagnitude(onNormal);
  if (sq < 1e-15f) return kZero;
  // Dividing by the squared length means onNormal need not be unit length.
  return onNormal * (Dot(v, onNormal) / sq);
}

Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal) {
  return v - Project(v, planeNormal);
}

Vector3 Scale(const Vector3& a, const Vector3& b) {
  return a * b;
}

Quaternion AngleAxis(float degrees, const Vector3& axis) {
  Vector3 n = Normalize(axis);
  if (n == kZero) return kIdentity;
  return glm::angleAxis(degrees * kDeg2Rad, n);
}

Quaternion Euler(const Vector3& d) {
  Quaternion qx = glm::angleAxis(d.x * kDeg2Rad, kRight);
  Quaternion qy = glm::angleAxis(d.y * kDeg2Rad, kUp);
  Quaternion qz = glm::angleAxis(d.z * kDeg2Rad, kForward);
  // The rightmost factor acts first, which gives the order z, x, y.
  return qy * qx * qz;
}

namespace {
float Wrap360(float deg) {
  // fmod keeps the sign: −90 stays −90 and becomes 270 in the next step.
  float r = std::fmod(deg, 360.0f);
  if (r < 0.0f) r += 360.0f;
  // Adding 360 to a tiny negative such as −1e-6 rounds to 360 itself; this brings it back to 0.
  if (r >= 360.0f) r -= 360.0f;
  return r;
}
}  // namespace

Vector3 ToEuler(const Quaternion& q) {
  // R = Ry · Rx · Rz; m[c][r] is GLM's column-major storage.
  glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  // Names are row then column, so m12 is m[2][1]. For this rotation order m12 equals −sin x.
  float m12 = m[2][1], m02 = m[2][0], m22 = m[2][2], m10 = m[0][1], m11 = m[1][1];
  float m00 = m[0][0], m20 = m[0][2];
  float sx = Clamp(-m12, -1.0f, 1.0f);
  float x = std::asin(sx);
  float y, z;
  // Near x = ±90° cos x vanishes, and with it both arguments of each atan2 here, so y and z can't
  // be told apart.
  if (std::fabs(sx) < 0.9999f) {
    y = std::atan2(m02, m22);
    z = std::atan2(m10, m11);
  } else {
    // Gimbal lock: fold the whole yaw into y.
    y = std::atan2(-m20, m00);
    z = 0.0f;
  }
  return {Wrap360(x * kRad2Deg), Wrap360(y * kRad2Deg), Wrap360(z * kRad2Deg)};
}

Quaternion LookRotation(const Vector3& forward, const Vector3& up) {
  Vector3 z = Normalize(forward);
  if (z == kZero) return kIdentity;
  Vector3 x = Normalize(Cross(up, z));
  if (x == kZero) {
    // Up parallel to forward: turn the rotation that takes +z to forward.
    return FromToRotation(kForward, z);
  }
  // z and x are already perpendicular unit vectors, so y needs no normalising.
  Vector3 y = Cross(z, x);
  glm::mat3 m(x, y, z);
  return glm::normalize(glm::quat_cast(m));
}

float Angle(const Quaternion& a, const Quaternion& b) {
  // q and −q are the same rotation, hence the absolute value. Angles below roughly 0.16° count as
  // 0.
  float d = std::min(std::fabs(glm::dot(a, b)), 1.0f);
  return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * kRad2Deg;
}

Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) {
  return glm::slerp(a, b, Clamp01(t));
}

Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta) {
  float angle = Angle(from, to);
  if (angle == 0.0f) return to;
  // The step becomes a fraction of the whole turn: 30 of 90 degrees gives t = 1/3. The zero case
  // above avoids dividing by 0.
  return glm::slerp(from, to, std::min(1.0f, maxDegreesDelta / angle));
}

Quaternion Inverse(const Quaternion& q) {
  return glm::inverse(q);
}

Quaternion FromToRotation(const Vector3& from, const Vector3& to) {
  Vector3 a = Normalize(from), b = Normalize(to);
  if (a == kZero || b == kZero) return kIdentity;
  float d = Clamp(Dot(a, b), -1.0f, 1.0f);
  if (d > 1.0f - 1e-6f) return kIdentity;
  // Opposite vectors have no unique axis, so a half turn about a perpendicular one is used; up
  // replaces right when `a` lies along x.
  if (d < -1.0f + 1e-6f) {
    Vector3 axis = Cross(kRight, a);
    if (SqrMagnitude(axis) < 1e-6f) axis = Cross(kUp, a);
    return glm::angleAxis(kPi, Normalize(axis));
  }
  return glm::angleAxis(std::acos(d), Normalize(Cross(a, b)));
}

std::string ToString(const Vector3& v) {
  return fmt::format("({:.2f}, {:.2f}, {:.2f})", v.x, v.y, v.z);
}
std::string ToString(const Vector2& v) {
  return fmt::format("({:.2f}, {:.2f})", v.x, v.y);
}

}  // namespace engine::math
