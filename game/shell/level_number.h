#pragma once
// LevelNumber: the current level, counted from 1, stored under "LN". Level flow reads and
// writes it through the statics, which reach the live manager's `levelNumber` asset.
#include <string>

#include "game/shell/game_resource.h"

class LevelNumber : public GameResource<int> {
  BH_OBJECT(LevelNumber, GameResource<int>)

  /// What the statics read when no live manager holds a level number asset (a configuration
  /// error, logged): the first level.
  static constexpr int kFirstLevel = 1;
  /// The highest level a save may hold: one below the int range's end, so that the level after
  /// it (the HUD's next number, the next level's store) still fits. A stored level outside
  /// kFirstLevel..kLastLevel reads as `defaultValue`, with one warning line.
  static constexpr int kLastLevel = 2147483646;

  LevelNumber() { defaultValue = kFirstLevel; }

  /// The live manager's level number; kFirstLevel with an error line when there is none.
  static int Value();
  /// Writes the live manager's level number; dropped with an error line when there is none.
  static void SetValue(int newValue);

 protected:
  std::string PrefsKey() const override { return "LN"; }
  int LoadValue() override;
  void SaveValue() override;
};
