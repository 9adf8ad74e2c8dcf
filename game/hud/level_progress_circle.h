#pragma once
// LevelProgress_Circle: the level circle with the current and the next level number and a fill
// that eases toward its target by a tenth of the gap per frame. One instance lives for the
// whole run (its object survives scene loads; later copies destroy themselves). Designer
// wiring drives it through RefreshAll and Fill_Change; with `refreshAtStart` it shows the
// stored level number before its first frame.
//
// UICameraAngle: turns a world-space canvas once, before its first frame, by the player's
// camera offset angle, so it faces the camera.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"
#include "engine/math/math.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

class LevelProgress_Circle : public engine::Component {
  BH_OBJECT(LevelProgress_Circle, engine::Component)

  static inline engine::Ref<LevelProgress_Circle> instance;

  bool isTestNum = false;
  int testLevel = 1;
  engine::Ref<engine::Image> fillImage;
  engine::Ref<engine::Text> num1_text;
  engine::Ref<engine::Text> num2_text;
  /// Show the stored level number before the first frame.
  bool refreshAtStart = true;

  void Awake() override { MakeSingleton(); }
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void MakeSingleton();
  void RefreshAll(int levelNum);
  void RefreshAll(int levelNum, const engine::Color& fillColor);
  void Fill_Change(float perc);

  float TargetFill() const { return perc_virtual; }

 private:
  float perc_virtual = 0;
};

class UICameraAngle : public engine::Component {
  BH_OBJECT(UICameraAngle, engine::Component)
  void Start() override;
};
