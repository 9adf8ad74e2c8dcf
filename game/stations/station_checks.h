#pragma once
// Configuration checks shared by the stations: whether a field is usable, so a station can skip
// the work that needs it instead of failing later inside a transfer. Designer references are
// declared required in the reflection tables, so content that leaves one empty is reported by
// the loader (file, object, field); these checks stay silent about them and only guard objects
// built in code. Item kinds are checked here, with one error line.
//
//   bool ok = stations::Require(*this, "stackPlace", stackPlace);
//   ok = stations::RequireKind(*this, "resourceItem", resourceItem.Get()) && ok;
#include "engine/core/component.h"
#include "engine/core/object.h"

class ResourceItem;

namespace stations {

/// False when `ref` is empty (a required field, reported at load).
template <class T>
bool Require(const engine::Component& owner, const char* field, const engine::Ref<T>& ref);

/// Logs "stations: <Type> on '<object>': field '<field>' is not set" (a field that is not a
/// reference, such as a store key).
void ReportNotSet(const engine::Component& owner, const char* field);

/// False when `item` is missing, or, with one error line that lists the kinds, when its
/// `resourceName` is not one of ResourceItemNameEnum's names.
bool RequireKind(const engine::Component& owner, const char* field, const ResourceItem* item);

/// True while the primary pointer is down (a finger on the screen).
bool IsScreenTouch();

template <class T>
bool Require(const engine::Component& /*owner*/, const char* /*field*/, const engine::Ref<T>& ref) {
  return static_cast<bool>(ref);
}

}  // namespace stations
