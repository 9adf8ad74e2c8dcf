#pragma once
// Physics on Bullet behind the engine's own components. Layers 0..31 with a collision matrix;
// a fixed step inside the World's frame; trigger reports after each step; ray casts and box
// overlaps.
// Contract shared by the game: names and signatures here are relied on elsewhere.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/field_traits.h"
#include "engine/math/math.h"

namespace engine {

class Collider;
class World;

inline constexpr int kLayerCount = 32;
inline constexpr uint32_t kAllLayers = 0xffffffffu;

/// A set of layers. JSON: a whole number (the bit mask) or a list of layer numbers.
struct LayerMask {
  uint32_t value = 0;
  constexpr LayerMask() = default;
  constexpr explicit LayerMask(uint32_t v) : value(v) {}
  static constexpr LayerMask Layer(int layer) { return LayerMask(1u << layer); }
  constexpr bool Contains(int layer) const { return (value >> layer) & 1u; }
  bool operator==(const LayerMask&) const = default;
};

template <>
struct FieldTraits<LayerMask> : PlainFieldTraits<LayerMask> {
  static FieldOps MakeOps();
};

struct RaycastHit {
  Vector3 point{0, 0, 0};
  Vector3 normal{0, 1, 0};
  float distance = 0;
  Collider* collider = nullptr;
};

namespace Physics {

/// Nearest hit of the ray against non-trigger colliders on `layerMask` within `maxDistance`.
/// `direction` need not be unit length. Uses the current World's physics.
bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
             LayerMask layerMask = LayerMask(kAllLayers));

/// Whether a box (centre, half extents, rotation) overlaps a non-trigger collider on
/// `layerMask`; touching is not overlapping. With `push`, also the shortest move that takes the
/// box out of the collider it enters deepest (zero when not known). Uses the current World's
/// physics; allocation-free for convex colliders.
bool CheckBox(const Vector3& center, const Vector3& halfExtents, const Quaternion& orientation,
              LayerMask layerMask = LayerMask(kAllLayers), Vector3* push = nullptr);

/// Whether colliders on layers a and b collide and see each other in triggers (default: yes).
void IgnoreLayerCollision(int a, int b, bool ignore = true);
bool GetIgnoreLayerCollision(int a, int b);

/// The layer of that name in the current World's layer asset (PhysicsSystem::SetLayers), or −1.
int NameToLayer(std::string_view name);
/// A layer's name; empty for unnamed layers.
std::string LayerToName(int layer);

/// World gravity, units per second squared (default (0, −9.81, 0)).
Vector3 gravity();
void SetGravity(const Vector3& g);

}  // namespace Physics

}  // namespace engine
