/*
 * Connects the static level calls to the asset held by the live GameResourceManager, and moves its
 * number to and from the key-value store. Value and SetValue look the asset up through Live on
 * each call, so a replaced manager is picked up at once.
 */
#include "game/shell/level_number.h"

#include "engine/log/log.h"
#include "engine/storage/key_value_store.h"
#include "game/shell/game_resource_manager.h"

namespace {

// The live manager's asset, or nullptr with an error line naming the call.
LevelNumber* Live(const char* operation) {
  GameResourceManager* manager = GameResourceManager::Instance.Get();
  LevelNumber* live = manager ? manager->levelNumber.Get() : nullptr;
  if (!live) {
    engine::log::Error(
        "resources: LevelNumber.{0} used without a live GameResourceManager holding a "
        "levelNumber",
        operation);
  }
  return live;
}

}  // namespace

int LevelNumber::Value() {
  LevelNumber* live = Live("Value");
  return live ? live->value() : kFirstLevel;
}

void LevelNumber::SetValue(int newValue) {
  if (LevelNumber* live = Live("SetValue")) live->value(newValue);
}

int LevelNumber::LoadValue() {
  return engine::Store::GetIntInRange(PrefsKey(), defaultValue, kFirstLevel, kLastLevel);
}

// Writes the number as it is; the range is applied only when LoadValue reads it back.
void LevelNumber::SaveValue() {
  engine::Store::SetInt(PrefsKey(), value());
}

BH_REFLECT(LevelNumber) {
  return engine::TypeBuilder<LevelNumber>("LevelNumber").Build();
}
