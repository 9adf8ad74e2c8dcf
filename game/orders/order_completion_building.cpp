/*
 * Takes a building from its last delivery to its unlocked state, and puts it straight back there
 * at later starts. Both ways meet in CompleteAction: Start calls it when the stored flag is set,
 * CompletionAction after the effect, either directly or through BuildingManager when a room opens.
 * The flag has to be stored before CompleteAction hides the handler.
 */
#include "game/orders/order_completion_building.h"

#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/log/log.h"
#include "game/decor/building_manager.h"
#include "game/decor/ui_manager.h"
#include "game/vehicle/player_manager.h"

BH_REFLECT(OrderCompletion_Building) {
  return engine::TypeBuilder<OrderCompletion_Building>("OrderCompletion_Building")
      .Field<&OrderCompletion_Building::buildingCreate>("buildingCreate")
      .Field<&OrderCompletion_Building::decorRoom>("decorRoom")
      .Field<&OrderCompletion_Building::roomPad>("roomPad")
      .Field<&OrderCompletion_Building::cashProducerObject>("cashProducerObject")
      .Field<&OrderCompletion_Building::isProduceCash>("isProduceCash")
      .Build();
}

void OrderCompletion_Building::Start() {
  OnOrderShowEvent.Invoke();
  if (isCompleted()) {
    if (BuildingCreate* model = buildingCreate.Get()) model->FbxRefresh(1.0f);
    CompleteAction();
    return;
  }
  LockSuccessors();
  if (engine::GameObject* producer = cashProducerObject.Get()) producer->SetActive(false);
}

engine::Task OrderCompletion_Building::CompletionAction(OrderInfo* /*order*/) {
  if (PlayerManager* player = PlayerManager::instance.Get())
    player->BuidingCreated();
  else
    engine::log::Error("orders: {0}: no PlayerManager to count the finished building", Where());
  // Stored before the first wait, so it falls inside the manager's store group together with the
  // level change. A player who quits during the two seconds still finds the site unlocked, because
  // Start then takes the completed path.
  isCompleted(true);
  PlayCompleteParticle();
  co_await engine::NextFrame();
  co_await engine::WaitForSeconds(2.0f);
  UIManager* ui = UIManager::instance.Get();
  BuildingManager* buildings = BuildingManager::instance.Get();
  if (DecorRoom* room = decorRoom.Get(); room && ui && buildings) {
    ui->OpenDecorStartMenu(room, orderManager ? orderManager->saveKey : std::string());
    buildings->AddUnlockAction(engine::Delegate<>::Owned(this, [this] { CompleteAction(); }));
  } else {
    if (decorRoom)
      engine::log::Error(
          "orders: {0}: no UIManager or BuildingManager to open the decoration "
          "room; unlocking at once",
          Where());
    CompleteAction();
  }
  co_await engine::WaitForSeconds(0.2f);
}

void OrderCompletion_Building::CompleteAction() {
  UnlockSuccessors();
  if (engine::GameObject* producer = cashProducerObject.Get()) producer->SetActive(isProduceCash);
  if (DecorRoomPad* pad = roomPad.Get(); pad && decorRoom) {
    pad->decorRoom = decorRoom;
    pad->saveKey = orderManager ? orderManager->saveKey : std::string();
    pad->gameObject().SetActive(true);
  }
  // Comes last: OnDisable then sees a completed site whose own object is switched off, and leaves
  // the successors shown.
  gameObject().SetActive(false);
}
