#include "game/lib/extensions/collider_extensions.h"

#include <cstdint>
#include <unordered_map>

#include "engine/core/object.h"

namespace Korvale::Extensions {

namespace {

using Korvale::Inventory::Inventory;

struct IdHash {
  size_t operator()(const engine::ObjectId& id) const {
    return std::hash<uint64_t>{}((static_cast<uint64_t>(id.generation) << 32) | id.index);
  }
};

// Keyed by the collider's id: a collider made later never matches an entry of a destroyed one.
class InventoryCache {
 public:
  // The entry for `collider`, or nullptr when there is none.
  const engine::Ref<Inventory>* Find(engine::ObjectId collider) const {
    auto it = map_.find(collider);
    return it == map_.end() ? nullptr : &it->second;
  }

  void Insert(engine::ObjectId collider, engine::Ref<Inventory> inventory) {
    if (map_.size() >= pruneAt_) Prune();
    map_.emplace(collider, inventory);
  }

 private:
  // Entries of destroyed colliders can never be asked for again; dropping them keeps the map
  // as large as the live colliders that were looked up, amortised over the inserts.
  void Prune() {
    std::erase_if(map_, [](const auto& entry) { return !engine::registry::Lookup(entry.first); });
    pruneAt_ = map_.size() * 2 + kMinPruneSize;
  }

  static constexpr size_t kMinPruneSize = 64;
  std::unordered_map<engine::ObjectId, engine::Ref<Inventory>, IdHash> map_;
  size_t pruneAt_ = kMinPruneSize;
};

InventoryCache& Cache() {
  static InventoryCache cache;
  return cache;
}

}  // namespace

Inventory* ColliderExtensions::GetInventory(const engine::Collider& collider) {
  const engine::ObjectId id = static_cast<const engine::Object&>(collider).Id();
  if (const engine::Ref<Inventory>* entry = Cache().Find(id)) return entry->Get();
  Inventory* inventory = collider.gameObject().GetComponent<Inventory>();
  Cache().Insert(id, inventory);
  return inventory;
}

}  // namespace Korvale::Extensions
