#pragma once
// Configuration checks shared by the stations. Each writes one error line naming the component's
// object and the field, and returns whether the field is usable, so a station can skip the work
// that needs it instead of failing later inside a transfer.
//
//   bool ok = stations::Require(*this, "stackPlace", stackPlace);
//   ok = stations::RequireKind(*this, "resourceItem", resourceItem.Get()) && ok;
#include "engine/core/component.h"
#include "engine/core/object.h"

class ResourceItem;

namespace stations {

/// False, with "stations: <Type> on '<object>': field '<field>' is not set", when `ref` is empty.
template <class T>
bool Require(const engine::Component& owner, const char* field, const engine::Ref<T>& ref);

/// Logs the missing-field line for `field` of `owner`.
void ReportNotSet(const engine::Component& owner, const char* field);

/// False, with one error line, when `item` is missing or its `resourceName` is not one of the
/// game's kinds ("brick", "stone", "log", "woodPlank", "cash").
bool RequireKind(const engine::Component& owner, const char* field, const ResourceItem* item);

/// True while the primary pointer is down (a finger on the screen).
bool IsScreenTouch();

template <class T>
bool Require(const engine::Component& owner, const char* field, const engine::Ref<T>& ref) {
  if (ref) return true;
  ReportNotSet(owner, field);
  return false;
}

}  // namespace stations
