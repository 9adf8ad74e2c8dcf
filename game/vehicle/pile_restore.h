#pragma once
// PileRestore: at the start of a run, rebuilds the vehicle's pile from the player's inventory
// as its storing component loaded it, so that what the vehicle carried comes back and the pile
// and the inventory agree. Put it on the vehicle beside the PlayerManager; the inventory's
// InventoryStoringManager and the capacity upgrade apply their stored values at creation, the
// refill runs before the first frame.
//
// Rules, per inventory entry in the inventory's order:
//   - the cash kind stays a count only (cash is never carried on the pile);
//   - other kinds get that many items made from the catalogue's templates, placed straight
//     into their slots (no flight, no pickup), until the pile is full; the pile's add
//     listeners see a restore and do not count them a second time;
//   - what does not fit, a name the catalogue does not know and a negative count are taken
//     out of the inventory with one warning each, so that it matches the pile again.
// A pile that already holds items is left alone (warning). Nothing here blocks the start.
#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"

class ResourceInventory;
class ResourceItemsList;
class StackPlace;

class PileRestore : public engine::Component {
  BH_OBJECT(PileRestore, engine::Component)

  // Designer inputs.
  /// The pile to refill (the vehicle's).
  engine::Ref<StackPlace> stackPlace;
  /// The player's inventory whose stored counts the pile is rebuilt from.
  engine::Ref<ResourceInventory> resourceInventory;
  /// The item catalogue whose templates the items are made from.
  engine::Ref<ResourceItemsList> resourceItemsList;
  /// The kind that is counted but never carried.
  std::string cashName = "cash";

  void Start() override { Refill(); }

  /// Applies the rules above once; returns the number of items placed on the pile.
  int32_t Refill();

 private:
  /// Takes `amount` of `name` out of the inventory, by template when there is one so that the
  /// resource listeners (HUD counters) hear of it.
  void Drop(const std::string& name, int32_t amount, const char* why);
  /// Makes one item of the template's kind and seats it on the pile; false when it cannot.
  bool PlaceOne(const class ResourceItem& original);
};
