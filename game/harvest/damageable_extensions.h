#pragma once
// DamageableExtensions: finds the Damageable behind a collider. GetDamageable caches every
// answer, none included, so a collider without a Damageable is looked up once; the cache is
// keyed by the collider's handle, so a destroyed collider's entry can never answer for another.
// Entries of destroyed colliders are dropped now and then, keeping the cache as small as the
// colliders alive. GetDamageableComponent asks the collider's own object every time.
#include <cstdint>
#include <unordered_map>

#include "engine/core/object.h"
#include "engine/physics/collider.h"
#include "game/harvest/damageable.h"

class DamageableExtensions {
 public:
  DamageableExtensions() = delete;

  /// The Damageable on the collider's own object, or null; cached (see above).
  static Damageable* GetDamageable(const engine::Collider* collider);
  /// The Damageable on the collider's own object, or null; not cached.
  static Damageable* GetDamageableComponent(const engine::Collider* collider);
  /// Empties the cache (the game does this once before the first scene loads).
  static void Clear();
  static size_t CachedCount();

 private:
  struct IdHash {
    size_t operator()(const engine::ObjectId& id) const {
      return std::hash<uint64_t>()((static_cast<uint64_t>(id.index) << 32) | id.generation);
    }
  };
  static std::unordered_map<engine::ObjectId, engine::Ref<Damageable>, IdHash>& damageablesDic();
  static void DropDestroyed();
};
