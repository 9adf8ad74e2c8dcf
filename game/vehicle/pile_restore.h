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
//   - what does not fit and a negative count are taken out of the inventory with one warning
//     each, names the catalogue does not know with one warning for all of them (naming the
//     first few), so that it matches the pile again.
// The restore's changes reach the store in one save, and its cost grows with the number of
// stored names, not with its square. A pile that already holds items is left alone (warning).
// Nothing here blocks the start.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"

class ResourceInventory;
class ResourceItem;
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
  bool PlaceOne(const ResourceItem& original);
  /// The catalogue's template named `name`, or nullptr (without the catalogue's error line:
  /// unknown names are reported together).
  static ResourceItem* FindTemplate(const ResourceItemsList& catalogue, const std::string& name);

  /// Names the first few of these in the summary line.
  static constexpr size_t kShownUnknownNames = 5;
  struct UnknownNames {
    std::vector<std::string> names;
    int64_t items = 0;
    void Add(const std::string& name, int32_t count);
  };
  /// One warning for all the unknown names dropped.
  void ReportUnknown(const UnknownNames& unknown) const;
};
