/*
 * Answers whether a station's configured item can be used and whether a finger is down, and writes
 * the matching error lines.
 */
#include "game/stations/station_checks.h"

#include "engine/input/input.h"
#include "engine/log/log.h"
#include "game/items/resource_item.h"
#include "game/items/resource_item_name_enum.h"

namespace stations {

void ReportNotSet(const engine::Component& owner, const char* field) {
  engine::log::Error("stations: {0} on '{1}': field '{2}' is not set", owner.Type().name,
                     owner.gameObject().Name(), field);
}

bool RequireKind(const engine::Component& owner, const char* field, const ResourceItem* item) {
  // A missing item fails without a log line here; one that is present but has an unknown name is
  // reported below.
  if (!item) return false;
  if (ResourceItemNameFromString(item->resourceName)) return true;
  engine::log::Error(
      "stations: {0} on '{1}': field '{2}' names the unknown item \"{3}\" (kinds: {4})",
      owner.Type().name, owner.gameObject().Name(), field, item->resourceName,
      ResourceItemNamesText());
  return false;
}

bool IsScreenTouch() {
  return engine::Input::GetPointer();
}

}  // namespace stations
