/*
 * Answers which Damageable belongs to a collider from a process-wide map that is filled on first
 * request. When the map reaches a size threshold, a miss first sweeps out destroyed colliders and
 * sets the next threshold.
 */
#include "game/harvest/damageable_extensions.h"

#include <algorithm>

#include "engine/core/game_object.h"

namespace {
size_t pruneAt = 256;  // cache size that triggers the next sweep of destroyed colliders
}  // namespace

std::unordered_map<engine::ObjectId, engine::Ref<Damageable>, DamageableExtensions::IdHash>&
DamageableExtensions::damageablesDic() {
  static std::unordered_map<engine::ObjectId, engine::Ref<Damageable>, IdHash> map;
  return map;
}

Damageable* DamageableExtensions::GetDamageable(const engine::Collider* collider) {
  if (!collider) return nullptr;
  auto& map = damageablesDic();
  auto it = map.find(collider->Id());
  if (it == map.end()) {
    if (map.size() >= pruneAt) DropDestroyed();
    // A null result is stored too, so a Damageable added to the object later is not found through
    // this entry.
    it = map.emplace(collider->Id(), GetDamageableComponent(collider)).first;
  }
  return it->second.Get();
}

Damageable* DamageableExtensions::GetDamageableComponent(const engine::Collider* collider) {
  return collider ? collider->gameObject().GetComponent<Damageable>() : nullptr;
}

void DamageableExtensions::Clear() {
  damageablesDic().clear();
}

size_t DamageableExtensions::CachedCount() {
  return damageablesDic().size();
}

void DamageableExtensions::DropDestroyed() {
  auto& map = damageablesDic();
  std::erase_if(map,
                [](const auto& entry) { return engine::registry::Lookup(entry.first) == nullptr; });
  // Doubling keeps sweeps rare as the map grows: 300 survivors set the next sweep at 600, while
  // 100 give the floor of 256.
  pruneAt = std::max<size_t>(256, map.size() * 2);
}
