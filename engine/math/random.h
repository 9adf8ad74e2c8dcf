#pragma once
// The game's one seedable random source. Float ranges include both ends; integer ranges
// include the lower and exclude the upper bound.
#include <cstdint>

#include "engine/math/math.h"

namespace engine {

/// A small deterministic generator (PCG32): the same seed gives the same sequence everywhere.
class Rng {
 public:
  explicit Rng(uint64_t seed = 0x853c49e6748fea9bULL) { Seed(seed); }
  void Seed(uint64_t seed);
  uint32_t NextU32();
  /// Uniform in [0, 1], both ends included.
  float Value() { return UnitFromBits(NextU32()); }
  /// Maps 32 random bits onto [0, 1]: all zero bits give 0, all one bits give 1.
  static float UnitFromBits(uint32_t bits);
  /// Uniform in [min, max], both ends included.
  float Range(float min, float max);
  /// Uniform in [min, max); returns min when max ≤ min.
  int32_t Range(int32_t min, int32_t max);
  /// A uniformly distributed rotation.
  Quaternion Rotation();
  Vector3 InsideUnitSphere();

 private:
  uint64_t state_ = 0;
  uint64_t inc_ = 0;
};

/// The shared generator used by the game.
namespace Random {
Rng& Shared();
inline void InitState(uint64_t seed) {
  Shared().Seed(seed);
}
inline float Value() {
  return Shared().Value();
}
inline float Range(float min, float max) {
  return Shared().Range(min, max);
}
inline int32_t Range(int32_t min, int32_t max) {
  return Shared().Range(min, max);
}
inline Quaternion Rotation() {
  return Shared().Rotation();
}
inline Vector3 InsideUnitSphere() {
  return Shared().InsideUnitSphere();
}
}  // namespace Random

}  // namespace engine
