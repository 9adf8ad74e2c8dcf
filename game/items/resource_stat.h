#pragma once
// ResourceStat: base of the resource item's states (drop, collect, unload). Each state is a
// component on the item's own object; on its first entry it finds the item there.
#include "engine/core/object.h"
#include "engine/core/type_info.h"
#include "game/lib/fsm/state.h"

class ResourceItem;

class ResourceStat : public Korvale::FSM::State {
  BH_OBJECT(ResourceStat, Korvale::FSM::State)

 protected:
  ResourceStat() = default;  // abstract: only the concrete states are made

  /// Finds `resourceItem` on the state's own object; a missing one is logged.
  void OnInit() override;

  /// The item on the same object; set by OnInit (absent before the first entry).
  engine::Ref<ResourceItem> resourceItem;
};
