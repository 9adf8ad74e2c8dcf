#pragma once
// LayerMatrix: which of the 32 layers collide (and meet in triggers) and their names, for one
// World's physics. Starts with every pair colliding and no names. Private to the physics
// module; the game reaches it through PhysicsSystem and the Physics functions.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/physics/physics.h"

namespace engine {

class PhysicsLayers;

class LayerMatrix {
 public:
  LayerMatrix();

  bool Collide(int a, int b) const { return (rows_[a] >> b) & 1u; }
  /// The layers `a` collides with.
  uint32_t Row(int a) const { return rows_[a]; }
  /// Layers that any of `layers` (bits) collides with.
  uint32_t MaskOf(uint32_t layers) const;

  /// Logs and ignores layers outside 0..31.
  void Ignore(int a, int b, bool ignore);
  bool IsIgnored(int a, int b) const;
  /// Takes names and rows from `layers`; false with an error line, nothing changed, when its
  /// rows are inconsistent.
  bool Set(const PhysicsLayers& layers);
  int NameToLayer(std::string_view name) const;
  const std::string& LayerToName(int layer) const;

  /// Whether a row changed since the last TakeChanged (pairs must be filtered again).
  bool TakeChanged();

 private:
  uint32_t rows_[kLayerCount];
  std::string names_[kLayerCount];
  bool changed_ = false;
};

}  // namespace engine
