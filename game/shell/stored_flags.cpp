/*
 * Maps booleans to the store's integers; the default is passed as 1 or 0 too.
 */
#include "game/shell/stored_flags.h"

#include "engine/storage/key_value_store.h"

bool StoredFlags::GetBool(std::string_view key, bool defaultValue) {
  return engine::Store::GetInt(key, defaultValue ? 1 : 0) == 1;
}

bool StoredFlags::SetBool(std::string_view key, bool value) {
  return engine::Store::SetInt(key, value ? 1 : 0);
}
