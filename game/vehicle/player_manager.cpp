/*
 * Connects the vehicle to its load and to the player's stored counts by listening to the pile:
 * Awake subscribes two listeners to each pile event, one that books the item in the inventory and
 * one that recomputes the top speed. An item that moves before that subscription is not counted.
 * Each frame LateUpdate passes the car's last step length, scaled, to the track texture. Cash
 * arrivals and finished buildings come in through separate calls that leave the pile alone.
 */
#include "game/vehicle/player_manager.h"

#include <limits>

#include <string>

#include "engine/log/log.h"
#include "engine/render/particle_system.h"
#include "engine/storage/analytics.h"
#include "engine/storage/key_value_store.h"
#include "game/stacking/resource_inventory.h"
#include "game/stacking/stack_place.h"
#include "game/vehicle/canvas_control_cash_collection.h"
#include "game/vehicle/canvas_control_full_capacity.h"
#include "game/vehicle/simple_car.h"
#include "game/vehicle/texture_manager.h"

BH_REFLECT(PlayerManager) {
  return engine::TypeBuilder<PlayerManager>("PlayerManager")
      .Field<&PlayerManager::canDropResources>("canDropResources")
      .Required<&PlayerManager::textureManager>("textureManager")
      .Required<&PlayerManager::simpleCar>("simpleCar")
      .Required<&PlayerManager::stackPlace>("stackPlace")
      .Required<&PlayerManager::canvasControl_FullCapacity>("canvasControl_FullCapacity")
      .Required<&PlayerManager::canvasControl_CashCollection>("canvasControl_CashCollection")
      .Required<&PlayerManager::driverObject>("driverObject")
      .Required<&PlayerManager::resourceInventory>("resourceInventory")
      .Required<&PlayerManager::cashParticle>("cashParticle")
      .Field<&PlayerManager::canHit>("canHit")
      .Field<&PlayerManager::cameraOffsetAngle>("cameraOffsetAngle")
      .Operation("AddCash", &PlayerManager::AddCash)
      .Operation("BuidingCreated", &PlayerManager::BuidingCreated)
      .Order(-100)
      .Build();
}

void PlayerManager::Awake() {
  if (!instance) instance = this;
  PlayerLocator::Register(*this);

  if (StackPlace* pile = stackPlace.Get()) {
    pile->OnAddResourceEvent.Add(this, &PlayerManager::OnResourceAdd);
    pile->OnAddResourceEvent.Add(this, &PlayerManager::ChangeCarSpeed);
    pile->OnGetResourceEvent.Add(this, &PlayerManager::OnResourceRemove);
    pile->OnGetResourceEvent.Add(this, &PlayerManager::ChangeCarSpeed);
  }

  if (CanvasControl_FullCapacity* full = canvasControl_FullCapacity.Get()) full->StartAction();
  if (CanvasControl_CashCollection* cash = canvasControl_CashCollection.Get()) cash->StartAction();

  // Sets the speed once without waiting for a pile event, so a vehicle that starts empty is fast
  // from the beginning, and captures the base speed on the way.
  ChangeCarSpeed(nullptr);
}

void PlayerManager::Start() {
  if (engine::GameObject* driver = driverObject.Get()) {
    driver->SetActive(false);
    driver->SetActive(true);
  }
}

void PlayerManager::LateUpdate() {
  TextureManager* tracks = textureManager.Get();
  SimpleCar* car = simpleCar.Get();
  // CurrentSpeed is the distance of one movement step, not units per second: a step of 0.025
  // passes 0.5, and 0.05 passes 1.
  if (tracks && car) tracks->ChangeSpeed(car->CurrentSpeed() / kFullScrollStep);
}

void PlayerManager::OnResourceAdd(ResourceItem* resourceItem) {
  // A restored load is already in the inventory it was rebuilt from.
  if (const StackPlace* pile = stackPlace.Get(); pile && pile->IsRestoring()) return;
  if (ResourceInventory* inventory = resourceInventory.Get()) inventory->Add(resourceItem, 1);
}

void PlayerManager::OnResourceRemove(ResourceItem* resourceItem) {
  if (ResourceInventory* inventory = resourceInventory.Get()) inventory->Remove(resourceItem, 1);
}

void PlayerManager::ChangeCarSpeed(ResourceItem* /*resourceItem*/) {
  SimpleCar* car = simpleCar.Get();
  StackPlace* pile = stackPlace.Get();
  if (!car || !pile) return;
  // ChangeForwardSpeed overwrites the car's maxForwardSpeed, so the base is kept from the first
  // call. Reading it anew would compound the factor: a base of 10 becomes 12, then 14.4 on the
  // next call with an empty pile. Zero marks a base not captured yet.
  if (savedSpeed == 0) savedSpeed = car->MaxForwardSpeed();
  car->ChangeForwardSpeed(pile->UsedCapacity() == 0 ? savedSpeed * kEmptySpeedFactor : savedSpeed);
}

void PlayerManager::AddCash() {
  if (engine::ParticleSystem* effect = cashParticle.Get()) effect->Play();
  if (CanvasControl_CashCollection* cash = canvasControl_CashCollection.Get()) cash->AddCash();
}

void PlayerManager::BuidingCreated() {
  // The count stops at the int range's end rather than wrapping to a negative one.
  const int32_t before = CreatedCount();
  SetCreatedCount(before < std::numeric_limits<int32_t>::max() ? before + 1 : before);
  // Reads the count back from the store, so the event carries the stored number: 4 before gives
  // BuidingCreated_5. At the int limit the same number is reported again.
  engine::Analytics::Current().DesignEvent("BuidingCreated_" + std::to_string(CreatedCount()), 0);
}

engine::Vector3 PlayerManager::CameraOffsetAngleFor(const engine::Component& indicator) {
  if (const PlayerManager* manager = instance.Get()) return manager->cameraOffsetAngle;
  engine::log::Error("player: {0} on '{1}' was started without a live PlayerManager",
                     indicator.Type().name, indicator.gameObject().Name());
  return {0, 0, 0};
}

int32_t PlayerManager::CreatedCount() const {
  return engine::Store::GetIntInRange(saveKey, 0, 0, std::numeric_limits<int32_t>::max());
}

void PlayerManager::SetCreatedCount(int32_t count) {
  engine::Store::SetInt(saveKey, count);
}
