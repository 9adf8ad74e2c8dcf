/*
 * Polls the keyboard once per frame and turns key presses into test actions: changing the time
 * scale, adding catalogue items, creating an item or resetting the game. The actions run at once
 * within Update, except the reset, which is a task spread over several frames and guarded by its
 * own handle. Adding and creating check their references first, and log an error and do nothing
 * when one is missing.
 */
#include "game/devtools/dummy_code.h"

#include <algorithm>
#include <string>

#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/scene/scene_manager.h"
#include "engine/storage/key_value_store.h"
#include "game/items/resource_item.h"
#include "game/items/resource_items_list.h"
#include "game/items/resource_stat_drop.h"
#include "game/stacking/resource_inventory.h"

BH_REFLECT(DummyCode) {
  return engine::TypeBuilder<DummyCode>("DummyCode")
      .Field<&DummyCode::resourceInventory>("resourceInventory")
      .Field<&DummyCode::resourceItemsList>("resourceItemsList")
      .Field<&DummyCode::addAmount>("addAmount")
      .Field<&DummyCode::resourcePoint>("resourcePoint")
      .Field<&DummyCode::resourceItem>("resourceItem")
      .Field<&DummyCode::keyCodes>("keyCodes")
      .Operation("ClearGame", &DummyCode::ClearGame)
      .Operation("CreateResource", &DummyCode::CreateResource)
      .Build();
}

namespace {
constexpr float kMinTimeScale = 1;
constexpr float kMaxTimeScale = 10;
constexpr float kTimeScaleStep = 0.5f;
}  // namespace

void DummyCode::Update() {
  using engine::Input;
  if (Input::GetKeyDown(engine::Key::Equals)) ChangeTimeScale(kTimeScaleStep);
  if (Input::GetKeyDown(engine::Key::Minus)) ChangeTimeScale(-kTimeScaleStep);
  if (Input::GetKeyDown(engine::Key::R)) ClearGame();
  // A keyCodes list shorter than ten just leaves fewer keys; entries past the tenth are ignored.
  // The index k is both key slot and catalogue position, so by default Digit0, in slot 9, adds the
  // tenth template.
  const size_t keys = std::min<size_t>(keyCodes.size(), 10);
  for (size_t k = 0; k < keys; ++k)
    if (Input::GetKeyDown(keyCodes[k])) AddCatalogueItem(k);
  if (Input::GetKeyDown(engine::Key::C)) CreateResource();
}

void DummyCode::ChangeTimeScale(float delta) {
  // The sum is clamped, not the step: at 1, minus gives 0.5 and goes back to 1; at 10, plus stays
  // at 10.
  const float scale = std::clamp(engine::Time::timeScale() + delta, kMinTimeScale, kMaxTimeScale);
  engine::Time::SetTimeScale(scale);
  engine::log::Info("time scale : {0}", scale);
}

void DummyCode::AddCatalogueItem(size_t position) {
  const ResourceItemsList* catalogue = resourceItemsList.Get();
  ResourceInventory* inventory = resourceInventory.Get();
  if (!catalogue || !inventory) {
    // Only one field is named per message; with both unset it is resourceItemsList.
    engine::log::Error("devtools: DummyCode on '{0}': field '{1}' is not set", gameObject().Name(),
                       catalogue ? "resourceInventory" : "resourceItemsList");
    return;
  }
  const auto& templates = catalogue->AllResourceItems();
  // With four templates, positions 4 to 9 are ignored without a log entry.
  if (position >= templates.size()) return;
  inventory->Add(templates[position].Get(), addAmount);
}

void DummyCode::ClearGame() {
  // A set handle blocks a second reset, so pressing R again during the wait cannot start another
  // wipe and load.
  if (resetTask_) return;
  resetTask_ = StartTask(ClearGameTask(), "ClearGame");
}

engine::Task DummyCode::ClearGameTask() {
  // The inventory stores itself when destroyed; that has to happen before the wipe. The reset
  // task belongs to this object, so an inventory on this object (or above it) goes with the
  // scene instead.
  if (ResourceInventory* inventory = resourceInventory.Get()) {
    engine::Transform& target = inventory->transform();
    if (&target != &transform() && !transform().IsChildOf(target))
      world().Destroy(&inventory->gameObject());
  }
  // The wait leaves time for the destroyed inventory's last save to reach the store, so that
  // DeleteAll removes it too.
  co_await engine::WaitForSeconds(0.2f);
  engine::Store::Current().DeleteAll();
  engine::Time::SetTimeScale(1);
  engine::SceneManager::Of(world()).Load(engine::SceneManager::Of(world()).ActiveScene().name);
}

void DummyCode::CreateResource() {
  const ResourceItem* original = resourceItem.Get();
  const engine::Transform* point = resourcePoint.Get();
  if (!original || !point) {
    engine::log::Error("devtools: DummyCode on '{0}': field '{1}' is not set", gameObject().Name(),
                       original ? "resourcePoint" : "resourceItem");
    return;
  }
  ResourceItem* item = original->Create(&transform(), point->position());
  if (!item) return;
  // The rotation is optional: an item without a drop part is still created and keeps the rotation
  // Create gave it.
  if (ResourceStat_Drop* drop = item->resourceStat_Drop.Get()) drop->RandomRotation();
}
