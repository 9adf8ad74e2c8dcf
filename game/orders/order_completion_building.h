#pragma once
// OrderCompletion_Building: completion of a building that produces cash and may own a
// decoration room. It counts the building (PlayerManager::BuidingCreated, the design event
// "BuidingCreated_<count>"), stores the site complete and plays the effect; after one frame
// and 2 seconds it either opens the decoration room, leaving the unlock pending in
// BuildingManager (behind any other building's) until the player leaves the decoration
// view, or unlocks at once. The unlock shows `nextBuildings`, switches the cash producer on
// (when `isProduceCash`) and hides the handler's object.
#include "engine/core/object.h"
#include "engine/tasks/task.h"
#include "game/decor/decor_room.h"
#include "game/orders/decor_room_pad.h"
#include "game/orders/building_create.h"
#include "game/orders/order_completion.h"

class OrderCompletion_Building : public OrderCompletion {
  BH_OBJECT(OrderCompletion_Building, OrderCompletion)

  // Designer inputs (with completeParticle, nextBuildings and focusCamera of the base).
  /// The site's staged model.
  engine::Ref<BuildingCreate> buildingCreate;
  /// The room that opens when the building is complete; may be empty.
  engine::Ref<DecorRoom> decorRoom;
  /// Optional: the pad that reopens the room once the building stands (a DecorRoomPad).
  engine::Ref<DecorRoomPad> roomPad;
  /// The finished building's cash producer.
  engine::Ref<engine::GameObject> cashProducerObject;
  bool isProduceCash = true;

  /// Raises OnOrderShowEvent; a completed site shows its finished model and goes straight to
  /// its completed state, an open one hides its successors and its cash producer.
  void Start() override;
  engine::Task CompletionAction(OrderInfo* order) override;

 private:
  void CompleteAction();
};
