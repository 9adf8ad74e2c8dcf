#pragma once
// SellPackManager: keeps the market locked behind its ruin until the market's mission order
// has been completed once, and remembers that it was (stored flag `saveKey` + "_isCompleted").
// Before the first frame, `sellMarketOrderObject` (the working market) is shown exactly when the
// flag is set and `destructableBuildingObject` (the ruin) exactly when it is not; while unset,
// the mission's completion sets it and swaps the two.
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"

namespace engine {
class GameObject;
}  // namespace engine

class OrderManager;

class SellPackManager : public engine::Component {
  BH_OBJECT(SellPackManager, engine::Component)

  // Designer inputs, in declaration order.
  /// Shown once the mission is completed.
  engine::Ref<engine::GameObject> sellMarketOrderObject;
  /// Shown until then.
  engine::Ref<engine::GameObject> destructableBuildingObject;
  engine::Ref<OrderManager> missionOrderManager;
  std::string saveKey;
  /// Designer input: the market is open from the start, without its mission (a later level's).
  bool openFromStart = false;

  /// The stored flag (false when absent); always true with openFromStart.
  bool isCompleted() const;

  /// The mission's completion: stores the flag and swaps the objects.
  void OnMissionCompleted();

  void Start() override;

 private:
  void ApplyActivation() const;
  std::string CompletedKey() const { return saveKey + "_isCompleted"; }
};
