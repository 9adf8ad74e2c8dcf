#pragma once
// Cash: the money figure shown by the HUD's cash text, stored under "PlayerMoney". The cash the
// game spends is the player inventory's "cash" count; CashMirror (game/vehicle) keeps this
// value equal to it, so the HUD shows what the player can spend.
#include <string>

#include "game/shell/game_resource_simple.h"

class Cash;
template <>
const engine::TypeInfo& SimpleGameResource<Cash, int>::StaticType();

class Cash : public SimpleGameResource<Cash, int> {
  BH_OBJECT(Cash, SimpleGameResource)

 protected:
  std::string PrefsKey() const override { return "PlayerMoney"; }
  int LoadValue() override;
  void SaveValue() override;
};
