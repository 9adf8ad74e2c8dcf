#pragma once
// FactoryManager: a factory's production line. Whenever the input pile holds an item of the
// input kind and the output pile has room, the highest input item flies to the line's start
// (one per `takeResourceDelay`); on arrival it is destroyed, and `delayToProduce` seconds
// later one output item is made at the line's end and flies into the output pile. One input
// item gives exactly one output item.
//
// Production (re)starts from the piles' notifications: an item landing in the input pile, or
// an item leaving the output pile. FactoryInput and FactoryOutput (on the intake and outlet
// trigger volumes) fill and empty the two piles; FactoryCapacityUI shows how full one is.
//
// Room in the output pile is tested before an item is sent down the line; items already on
// the line are not counted. A product that finds the pile full waits at the line's end and
// joins the pile as soon as a cell frees (PileInlet).
//
// Configuration: every field but `productionTask` must be set; a missing one, or a template
// naming no known kind, is logged once at creation and the factory stays idle.
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"
#include "engine/tasks/task.h"
#include "game/lib/stacking/stack_transform.h"
#include "game/stations/pile_inlet.h"

class ResourceItem;
class StackPlace;

class FactoryManager : public engine::Component {
  BH_OBJECT(FactoryManager, engine::Component)

  // Designer inputs, in declaration order.
  /// The input pile, filled by FactoryInput.
  engine::Ref<StackPlace> stackPlace_input;
  /// The output pile, emptied by FactoryOutput.
  engine::Ref<StackPlace> stackPlace_output;
  /// Seconds between two items sent down the line.
  float takeResourceDelay = 0;
  /// Seconds from an input item's arrival at the line's start to the making of its product.
  float delayToProduce = 0;
  /// Names the input kind by its `resourceName`.
  engine::Ref<ResourceItem> resourceItem_input;
  /// The template output items are made from.
  engine::Ref<ResourceItem> resourceItem_output;
  /// Where input items fly to and are consumed.
  engine::Ref<Korvale::Stacking::StackTransform> lineTransfrom_start;
  /// Where output items are made (as its children, at the template's local placement).
  engine::Ref<Korvale::Stacking::StackTransform> lineTransfrom_end;

  /// The running production task; empty while production is idle (the task clears it).
  engine::TaskHandle productionTask;

  ResourceItem* ResourceItem_input() const { return resourceItem_input.Get(); }
  ResourceItem* ResourceItem_output() const { return resourceItem_output.Get(); }

  /// Pile listener: starts the production task unless it runs. The argument is ignored.
  void Production(ResourceItem* resourceItem);
  /// End of an input item's flight to the line's start: consumes it, schedules its product.
  void OnResourceReachDestination(ResourceItem* resourceItem);

  /// Products waiting for room in the output pile.
  size_t WaitingOutputCount() const { return outputInlet_.WaitingCount(); }

  void Awake() override;

 private:
  engine::Delegate<ResourceItem*> ReachDestinationListener();
  engine::Task ProductionIEnum();
  engine::Task DelayToPorduceOutput();
  void OnOutputTaken(ResourceItem* resourceItem);
  bool CheckFields() const;

  stations::PileInlet outputInlet_;
  bool configured_ = false;
};
