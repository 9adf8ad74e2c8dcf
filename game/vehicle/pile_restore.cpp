/*
 * Rebuilds the items on a pile from the counts stored in the inventory. Refill walks the entries,
 * finds each name's template in the catalogue and has PlaceOne create and seat items until the
 * count or the free space runs out. What cannot be placed is taken out of the inventory with a
 * warning, while the entry named by `cashName` is left as it is. Refill works only on an empty
 * pile and returns the number of items placed.
 */
#include "game/vehicle/pile_restore.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "game/items/resource_item.h"
#include "game/items/resource_items_list.h"
#include "game/lib/inventory/inventory_storing_manager.h"
#include "game/stacking/resource_inventory.h"
#include "game/stacking/stack_place.h"

BH_REFLECT(PileRestore) {
  return engine::TypeBuilder<PileRestore>("PileRestore")
      .Required<&PileRestore::stackPlace>("stackPlace")
      .Required<&PileRestore::resourceInventory>("resourceInventory")
      .Required<&PileRestore::resourceItemsList>("resourceItemsList")
      .Field<&PileRestore::cashName>("cashName")
      .Build();
}

int32_t PileRestore::Refill() {
  StackPlace* pile = stackPlace.Get();
  ResourceInventory* inventory = resourceInventory.Get();
  const ResourceItemsList* catalogue = resourceItemsList.Get();
  if (!pile || !inventory || !catalogue) {
    engine::log::Error("vehicle: PileRestore on '{0}' has no {1}; the load is not restored",
                       gameObject().Name(),
                       !pile        ? "stackPlace"
                       : !inventory ? "resourceInventory"
                                    : "resourceItemsList");
    return 0;
  }
  // The stored counts would go on top of what is already there, so a second call after a
  // successful one places nothing.
  if (pile->HasAnyItem()) {
    engine::log::Warning(
        "vehicle: PileRestore on '{0}': the pile already holds {1} items; the load is not "
        "restored",
        gameObject().Name(), pile->UsedCapacity());
    return 0;
  }
  // Every drop is one inventory change; with the storing component saving after each, a save
  // of thousands of names would rewrite the whole inventory once per name. Saved once instead.
  auto* storing = inventory->GetComponent<Korvale::Inventory::InventoryStoringManager>();
  // No early return may come between here and EndChanges, or the begun batch would stay open.
  if (storing) storing->BeginChanges();
  // A copy: dropping what does not fit changes the inventory's entries.
  const std::vector<std::pair<std::string, int32_t>> stored = inventory->InventoryItems().Entries();
  int32_t placed = 0;
  UnknownNames unknown;
  for (const auto& [name, count] : stored) {
    if (name == cashName || count == 0) continue;
    if (count < 0) {
      engine::log::Warning(
          "vehicle: PileRestore on '{0}': stored count {1} of '{2}' is negative; "
          "set to 0",
          gameObject().Name(), count, name);
      // Adding the negated count brings the entry to zero: -3 gets +3.
      inventory->Add(name, -count);
      continue;
    }
    const ResourceItem* original = FindTemplate(*catalogue, name);
    if (!original) {
      unknown.Add(name, count);
      // There is no template to pass, so the entry goes by name; ReportUnknown logs all such names
      // in one warning after the loop.
      inventory->Remove(name, count);
      continue;
    }
    int32_t kindPlaced = 0;
    // The space is read again for each kind, because the kinds before it have used some: earlier
    // entries fill the pile first. With 8 stored and 5 free, `fits` is 5 and 3 are dropped; a
    // negative space counts as 0.
    const int32_t fits = std::max(0, std::min(count, pile->RemainSpace()));
    // The first failure ends this kind; items already placed stay, and the rest is dropped below.
    while (kindPlaced < fits && PlaceOne(*original))
      ++kindPlaced;
    placed += kindPlaced;
    if (kindPlaced < count)
      Drop(name, count - kindPlaced,
           kindPlaced < fits ? "could not be made" : "beyond the pile's capacity");
  }
  ReportUnknown(unknown);
  if (storing) storing->EndChanges();
  if (placed > 0)
    engine::log::Info("vehicle: restored {0} items on the pile of '{1}'", placed,
                      gameObject().Name());
  return placed;
}

void PileRestore::ReportUnknown(const UnknownNames& unknown) const {
  if (unknown.names.empty()) return;
  if (unknown.names.size() == 1) {
    engine::log::Warning(
        "vehicle: PileRestore on '{0}': dropped {1} stored '{2}': not in the item "
        "catalogue",
        gameObject().Name(), unknown.items, unknown.names.front());
    return;
  }
  const size_t count = std::min(unknown.names.size(), kShownUnknownNames);
  std::string shown;
  // The opening quote comes with the separator and the closing one after the name, giving 'a',
  // 'b'.
  for (size_t i = 0; i < count; ++i)
    shown += (i > 0 ? ", '" : "'") + unknown.names[i] + "'";
  const size_t more = unknown.names.size() - count;
  engine::log::Warning(
      "vehicle: PileRestore on '{0}': dropped {1} stored items of {2} names not in the item "
      "catalogue: {3}{4}",
      gameObject().Name(), unknown.items, unknown.names.size(), shown,
      more > 0 ? fmt::format(" and {0} more", more) : std::string());
}

bool PileRestore::PlaceOne(const ResourceItem& original) {
  StackPlace& pile = *stackPlace.Get();
  engine::Transform& pileTransform = pile.transform();
  ResourceItem* item = original.Create(&pileTransform, pileTransform.position());
  if (!item) return false;  // Create logged why
  // No state until a station sends it on: the drop state would throw it out of the pile.
  item->SetInitialState({});
  ResourceStat_Collect* collect = item->resourceStat_Collect.Get();
  if (!collect) {
    engine::log::Error("vehicle: PileRestore: template '{0}' has no resourceStat_Collect",
                       original.Name());
  }
  // The missing component is tested first, so such an item never takes a slot. A failed item is
  // destroyed at once and does not stay behind under the pile's transform.
  if (!collect || !pile.RestoreToStack(item)) {
    world().DestroyImmediate(&item->gameObject());
    return false;
  }
  collect->Seat();  // the pile gave it a slot; it is on the pile and counted either way
  return true;
}

// Refill calls this only for names that have a template, so the removal by name is a fallback.
void PileRestore::Drop(const std::string& name, int32_t amount, const char* why) {
  engine::log::Warning("vehicle: PileRestore on '{0}': dropped {1} stored '{2}': {3}",
                       gameObject().Name(), amount, name, why);
  ResourceInventory& inventory = *resourceInventory.Get();
  if (ResourceItem* original = FindTemplate(*resourceItemsList.Get(), name))
    inventory.Remove(original, amount);
  else
    inventory.Remove(name, amount);
}

// Empty entries are skipped, and the first match wins when two entries share a name; null when
// none matches.
ResourceItem* PileRestore::FindTemplate(const ResourceItemsList& catalogue,
                                        const std::string& name) {
  for (const engine::Ref<ResourceItem>& entry : catalogue.AllResourceItems())
    if (entry && entry->resourceName == name) return entry.Get();
  return nullptr;
}

// Counts of 4 and 6 under two names give two names and 10 items.
void PileRestore::UnknownNames::Add(const std::string& name, int32_t count) {
  names.push_back(name);
  items += count;
}
