#pragma once
// LevelSaveKeys: a level scene's stored progress, started afresh when the level is entered anew.
// `keys` are the save keys of the level's sites and market (scripts/make-level lists them from
// the level's description); "LevelEntered" keeps the level number the player last entered.
// When the stored level number differs from it (Next opened this level, also a level the list
// wrapped round to, whose sites were finished on an earlier lap), every key's "_level",
// "_orderString" and "_isCompleted" is deleted before the sites restore themselves, so the
// level plays again from its first site; the deletes and the new number are one store group. A save
// without "LevelEntered" (made before it was kept) only records the number: its progress stays.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"

class LevelSaveKeys : public engine::Component {
  BH_OBJECT(LevelSaveKeys, engine::Component)

  /// Designer input: the save keys of the level's sites and market.
  std::vector<std::string> keys;

  void Awake() override;
};
