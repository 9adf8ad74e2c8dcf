/*
 * Moves the money value between the resource's cached copy and the key-value store, with
 * defaultValue standing in for a missing entry.
 */
#include "game/shell/cash.h"

#include "engine/storage/key_value_store.h"

int Cash::LoadValue() {
  return engine::Store::GetInt(PrefsKey(), defaultValue);
}

void Cash::SaveValue() {
  // The setter assigns before it saves, so value() is already the new amount.
  engine::Store::SetInt(PrefsKey(), value());
}

template <>
const engine::TypeInfo& SimpleGameResource<Cash, int>::StaticType() {
  static const engine::TypeInfo info =
      engine::TypeBuilder<SimpleGameResource<Cash, int>>("SimpleGameResource<Cash,int>").Build();
  return info;
}
static const engine::TypeRegistrar bhRegistrarSimpleGameResourceCash(
    &SimpleGameResource<Cash, int>::StaticType);

BH_REFLECT(Cash) {
  return engine::TypeBuilder<Cash>("Cash").Build();
}
