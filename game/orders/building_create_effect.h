#pragma once
// BuildingCreateEffect: the bounce of a staged building. Plays "BuildingCreate_bounce" when
// the shown stage model changes (and for the first model shown after the start), and
// "BuildingCreate_cashBounce" each time the finished building's producer makes cash.
#include "engine/anim/animation.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"
#include "game/orders/building_create.h"
#include "game/orders/cash_produce_source.h"

class BuildingCreateEffect : public engine::Component {
  BH_OBJECT(BuildingCreateEffect, engine::Component)

  engine::Ref<BuildingCreate> buildingCreate;
  /// Plays the two clips.
  engine::Ref<engine::Animation> anim;
  /// The finished building's producer; may be empty for a building that makes no cash.
  engine::Ref<CashProduceSource> cashProducerManager;
  /// The model shown last; empty at first.
  engine::Ref<engine::GameObject> lastFbx;

  void Awake() override;
  void OnChangeFbx(engine::GameObject* model);
  void OnCashProduce();

 private:
  void PlayClip(const char* clip);
};
