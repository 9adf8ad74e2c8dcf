/*
 * Keeps one of two scene objects active, the market or its ruin, according to one stored flag.
 * Start shows the stored state first and subscribes to the order manager only while the mission is
 * still open. The completion handler writes the flag and has ApplyActivation read it back, so both
 * paths follow one rule for what is shown.
 */
#include "game/stations/sell_pack_manager.h"

#include "engine/core/game_object.h"
#include "game/orders/order_manager.h"
#include "game/shell/stored_flags.h"
#include "game/stations/station_checks.h"

BH_REFLECT(SellPackManager) {
  return engine::TypeBuilder<SellPackManager>("SellPackManager")
      .Required<&SellPackManager::sellMarketOrderObject>("sellMarketOrderObject")
      .Required<&SellPackManager::destructableBuildingObject>("destructableBuildingObject")
      .Required<&SellPackManager::missionOrderManager>("missionOrderManager")
      .Field<&SellPackManager::saveKey>("saveKey")
      .Field<&SellPackManager::openFromStart>("openFromStart")
      .Operation("OnMissionCompleted", &SellPackManager::OnMissionCompleted)
      .Build();
}

bool SellPackManager::isCompleted() const {
  if (openFromStart) return true;
  return StoredFlags::GetBool(CompletedKey(), false);
}

void SellPackManager::Start() {
  bool ok = stations::Require(*this, "sellMarketOrderObject", sellMarketOrderObject);
  ok = stations::Require(*this, "destructableBuildingObject", destructableBuildingObject) && ok;
  if (saveKey.empty()) {
    stations::ReportNotSet(*this, "saveKey");
    ok = false;
  }
  // Runs before the configuration checks can return, so a partly configured object still shows its
  // stored state.
  ApplyActivation();
  if (isCompleted()) return;
  if (!stations::Require(*this, "missionOrderManager", missionOrderManager) || !ok) return;
  missionOrderManager->OnOrderCompletedEvent.Add(this, &SellPackManager::OnMissionCompleted);
}

void SellPackManager::OnMissionCompleted() {
  // Stored first, because ApplyActivation decides from the flag and takes no argument.
  StoredFlags::SetBool(CompletedKey(), true);
  ApplyActivation();
}

void SellPackManager::ApplyActivation() const {
  const bool completed = isCompleted();
  if (engine::GameObject* market = sellMarketOrderObject.Get()) market->SetActive(completed);
  if (engine::GameObject* ruin = destructableBuildingObject.Get()) ruin->SetActive(!completed);
}
