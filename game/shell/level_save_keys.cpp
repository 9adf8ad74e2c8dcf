#include "game/shell/level_save_keys.h"

#include "engine/log/log.h"
#include "engine/storage/key_value_store.h"
#include "game/shell/level_number.h"

namespace {
constexpr const char* kEnteredKey = "LevelEntered";
}

void LevelSaveKeys::Awake() {
  const int level = LevelNumber::Value();
  // The old level's keys go and the new level is noted in one commit.
  engine::Store::Group entering;
  const bool known = engine::Store::HasKey(kEnteredKey);
  const int entered = engine::Store::GetInt(kEnteredKey, level);
  if (known && entered != level) {
    for (const std::string& key : keys)
      for (const char* suffix : {"_level", "_orderString", "_isCompleted"})
        engine::Store::DeleteKey(key + suffix);
    engine::log::Info("levels: level {0} starts afresh ({1} sites)", level, keys.size());
  }
  if (!known || entered != level) engine::Store::SetInt(kEnteredKey, level);
}

BH_REFLECT(LevelSaveKeys) {
  return engine::TypeBuilder<LevelSaveKeys>("LevelSaveKeys")
      .Field<&LevelSaveKeys::keys>("keys")
      .Order(-60)  // after the resources (LevelNumber), before the sites' order managers
      .Build();
}
