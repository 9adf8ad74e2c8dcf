/*
 * Turns a 64-bit state into repeatable random numbers, floats, rotations and points. Everything
 * draws through NextU32(), so adding, dropping or reordering a draw changes all later results for
 * that seed.
 */
#include "engine/math/random.h"

#include <cmath>

namespace engine {

void Rng::Seed(uint64_t seed) {
  state_ = 0;
  // The increment must be odd for the generator to reach its full period.
  inc_ = (seed << 1u) | 1u;
  NextU32();
  state_ += seed ^ 0xda3e39cb94b95bdbULL;
  NextU32();
}

uint32_t Rng::NextU32() {
  uint64_t old = state_;
  state_ = old * 6364136223846793005ULL + inc_;
  auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
  auto rot = static_cast<uint32_t>(old >> 59u);
  // Rotates right by rot; the mask turns a shift of 32, undefined in C++, into 0 when rot is 0.
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

float Rng::UnitFromBits(uint32_t bits) {
  // 24 bits over 2^24 − 1 steps, so 0 and 1 are both reachable.
  return static_cast<float>(bits >> 8) / 16777215.0f;
}

float Rng::Range(float min, float max) {
  return min + (max - min) * Value();
}

int32_t Rng::Range(int32_t min, int32_t max) {
  if (max <= min) return min;
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
  // Scales by multiply and shift: a draw of 0x80000000 with span 10 gives 5.
  uint64_t r = (static_cast<uint64_t>(NextU32()) * span) >> 32;
  return static_cast<int32_t>(min + static_cast<int64_t>(r));
}

Quaternion Rng::Rotation() {
  // Shoemake's uniform quaternion.
  float u1 = Value(), u2 = Value() * 2.0f * math::kPi, u3 = Value() * 2.0f * math::kPi;
  float a = std::sqrt(1.0f - u1), b = std::sqrt(u1);
  return glm::normalize(
      Quaternion(a * std::cos(u2), a * std::sin(u2), b * std::sin(u3), b * std::cos(u3)));
}

Vector3 Rng::InsideUnitSphere() {
  for (;;) {
    Vector3 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
    // Rejects points in the cube's corners, so the number of draws varies.
    if (math::SqrMagnitude(p) <= 1.0f) return p;
  }
}

namespace Random {
Rng& Shared() {
  static Rng rng;
  return rng;
}
}  // namespace Random

}  // namespace engine
