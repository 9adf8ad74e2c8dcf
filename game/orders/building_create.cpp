/*
 * Chooses one object from a list of stage models by order progress and switches the others off.
 * Start and both manager events lead into ProgressionRefresh, which reduces the manager's state to
 * a fraction. FbxRefresh turns that fraction into a list index and passes the shown model to the
 * OnChangeFbx listeners.
 */
#include "game/orders/building_create.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/log/log.h"
#include "game/shell/stored_flags.h"

BH_REFLECT(BuildingCreate) {
  return engine::TypeBuilder<BuildingCreate>("BuildingCreate")
      .Field<&BuildingCreate::fbxList>("fbxList")
      .Required<&BuildingCreate::orderManager>("orderManager")
      .Operation("ProgressionRefresh", &BuildingCreate::ProgressionRefresh)
      .Operation("FbxRefresh", &BuildingCreate::FbxRefresh)
      .Build();
}

void BuildingCreate::Start() {
  if (fbxList.empty())
    engine::log::Error("orders: {0}: BuildingCreate.fbxList has no stage models",
                       gameObject().Name());
  // Raised only around this first refresh, so that a listener such as BuildingCreateEffect can
  // tell a restored stage from one just built.
  restoring_ = true;
  ProgressionRefresh();
  restoring_ = false;
  if (OrderManager* manager = orderManager.Get()) {
    manager->OnResourceRecieveEvent.Add(this, &BuildingCreate::ProgressionRefresh);
    manager->OnOrderCompletedEvent.Add(this, &BuildingCreate::ProgressionRefresh);
  }
}

void BuildingCreate::ProgressionRefresh() {
  const OrderManager* manager = orderManager.Get();
  const OrderInfo* order = manager ? manager->CurrentOrderInfo() : nullptr;
  if (manager && StoredFlags::GetBool(manager->saveKey + "_isCompleted", false)) {
    FbxRefresh(1.0f);
    return;
  }
  FbxRefresh(order ? order->ProgressPercentage() : 0.0f);
}

void BuildingCreate::FbxRefresh(float perc) {
  // Only flags that change are touched: re-showing the same stage wakes nothing.
  int index = -1;
  // A progress of exactly 0 leaves index at -1, which matches no entry: the loop below hides every
  // model and no event follows.
  if (perc != 0.0f && !fbxList.empty()) {
    // With 4 models, 0.5 gives 3 × 0.5 = 1.5 and so entry 1; 0.99 gives 2.97, still entry 2.
    const float scaled = static_cast<float>(fbxList.size() - 1) * perc;
    // Truncated toward zero; a progress outside 0..1 (a count driven below zero) stays on the
    // list instead of reading past it.
    index = std::clamp(static_cast<int>(scaled), 0, static_cast<int>(fbxList.size()) - 1);
  }
  for (size_t i = 0; i < fbxList.size(); ++i)
    if (engine::GameObject* go = fbxList[i].Get(); go && static_cast<int>(i) != index)
      if (go->activeSelf()) go->SetActive(false);
  if (index < 0) return;
  engine::GameObject* shown = fbxList[static_cast<size_t>(index)].Get();
  if (shown == nullptr) {
    engine::log::Error("orders: {0}: BuildingCreate.fbxList entry {1} names no object",
                       gameObject().Name(), index);
    return;
  }
  if (!shown->activeSelf()) shown->SetActive(true);
  // Raised even when the same model was already showing, so listeners must compare models
  // themselves.
  OnChangeFbx.Invoke(shown);
}
