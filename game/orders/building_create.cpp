#include "game/orders/building_create.h"

#include "engine/core/game_object.h"
#include "engine/log/log.h"

BH_REFLECT(BuildingCreate) {
  return engine::TypeBuilder<BuildingCreate>("BuildingCreate")
      .Field<&BuildingCreate::fbxList>("fbxList")
      .Field<&BuildingCreate::orderManager>("orderManager")
      .Operation("ProgressionRefresh", &BuildingCreate::ProgressionRefresh)
      .Operation("FbxRefresh", &BuildingCreate::FbxRefresh)
      .Build();
}

void BuildingCreate::Start() {
  if (fbxList.empty())
    engine::log::Error("orders: {0}: BuildingCreate.fbxList has no stage models",
                       gameObject().Name());
  ProgressionRefresh();
  if (OrderManager* manager = orderManager.Get()) {
    manager->OnResourceRecieveEvent.Add(this, &BuildingCreate::ProgressionRefresh);
    manager->OnOrderCompletedEvent.Add(this, &BuildingCreate::ProgressionRefresh);
  } else {
    engine::log::Error("orders: {0}: BuildingCreate.orderManager is not set", gameObject().Name());
  }
}

void BuildingCreate::ProgressionRefresh() {
  const OrderManager* manager = orderManager.Get();
  const OrderInfo* order = manager ? manager->CurrentOrderInfo() : nullptr;
  FbxRefresh(order ? order->ProgressPercentage() : 0.0f);
}

void BuildingCreate::FbxRefresh(float perc) {
  for (const engine::Ref<engine::GameObject>& model : fbxList)
    if (engine::GameObject* go = model.Get()) go->SetActive(false);
  if (perc == 0.0f || fbxList.empty()) return;
  const float scaled = static_cast<float>(fbxList.size() - 1) * perc;
  // Truncated toward zero; a progress outside 0..1 (a count driven below zero) stays on the
  // list instead of reading past it.
  int index = static_cast<int>(scaled);
  if (index < 0) index = 0;
  if (index >= static_cast<int>(fbxList.size())) index = static_cast<int>(fbxList.size()) - 1;
  engine::GameObject* shown = fbxList[static_cast<size_t>(index)].Get();
  if (shown == nullptr) {
    engine::log::Error("orders: {0}: BuildingCreate.fbxList entry {1} names no object",
                       gameObject().Name(), index);
    return;
  }
  shown->SetActive(true);
  OnChangeFbx.Invoke(shown);
}
