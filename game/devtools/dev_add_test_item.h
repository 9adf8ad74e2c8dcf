#pragma once
// DevAddTestItem: a developer component for test scenes. A key (T by default) adds a copy of
// `testItem` to `stackPlace` when the pile has room, straight into its slot (a child of the
// slot at zero offset) without a flight.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"
#include "engine/input/key.h"

class ResourceItem;
class StackPlace;

class DevAddTestItem : public engine::Component {
  BH_OBJECT(DevAddTestItem, engine::Component)

  // Designer inputs.
  /// The pile that receives the items.
  engine::Ref<StackPlace> stackPlace;
  /// The item template copied on every press.
  engine::Ref<ResourceItem> testItem;
  /// The key that adds one item.
  engine::Key key = engine::Key::T;

  /// Adds one copy of `testItem` to `stackPlace` when it has capacity; nothing otherwise.
  void AddTestItem();

  void Update() override;
};
