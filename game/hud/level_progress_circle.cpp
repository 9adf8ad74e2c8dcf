/*
 * Shows a pair of level numbers and a fill that chases a stored target. Fill_Change only sets the
 * target and Update moves the image toward it, while RefreshAll sets the numbers and puts both
 * image and target back to zero. Awake settles which copy is the live instance, and Start skips
 * the refresh on a rejected copy. A second small component rotates its own transform once at
 * start.
 */
#include "game/hud/level_progress_circle.h"

#include <cstdint>
#include <string>

#include "engine/core/world.h"
#include "engine/ui/ui_components.h"
#include "game/shell/level_number.h"
#include "game/vehicle/player_manager.h"

namespace {
constexpr float kEasePerFrame = 0.1f;
}

void LevelProgress_Circle::MakeSingleton() {
  if (instance && instance != this) {
    world().Destroy(&gameObject());
    return;
  }
  instance = this;
  if (!transform().parent()) world().DontDestroyOnLoad(gameObject());
}

void LevelProgress_Circle::Start() {
  if (instance == this && refreshAtStart) RefreshAll(LevelNumber::Value());
}

void LevelProgress_Circle::OnDestroy() {
  // A rejected copy is destroyed too and must not clear the reference to the live one.
  if (instance == this) instance = nullptr;
}

void LevelProgress_Circle::RefreshAll(int levelNum) {
  // Wide, so the next number of the int range's last level does not wrap.
  const int64_t n = isTestNum ? testLevel : levelNum;
  if (num1_text) num1_text->text = std::to_string(n);
  if (num2_text) num2_text->text = std::to_string(n + 1);
  if (fillImage) fillImage->fillAmount = 0;
  perc_virtual = 0;
}

// The colour is ignored; this overload does the same as the one above.
void LevelProgress_Circle::RefreshAll(int levelNum, const engine::Color& /*fillColor*/) {
  RefreshAll(levelNum);
}

void LevelProgress_Circle::Fill_Change(float perc) {
  perc_virtual = perc;
}

void LevelProgress_Circle::Update() {
  // With target 0.5 and fill 0, successive frames give 0.05, then 0.095; the steps shrink as the
  // gap closes.
  if (fillImage) fillImage->fillAmount += (perc_virtual - fillImage->fillAmount) * kEasePerFrame;
}

void UICameraAngle::Start() {
  transform().Rotate(PlayerManager::CameraOffsetAngleFor(*this));
}

BH_REFLECT(LevelProgress_Circle) {
  return engine::TypeBuilder<LevelProgress_Circle>("LevelProgress_Circle")
      .Field<&LevelProgress_Circle::isTestNum>("isTestNum")
      .Field<&LevelProgress_Circle::testLevel>("testLevel")
      .Field<&LevelProgress_Circle::fillImage>("fillImage")
      .Field<&LevelProgress_Circle::num1_text>("num1_text")
      .Field<&LevelProgress_Circle::num2_text>("num2_text")
      .Field<&LevelProgress_Circle::refreshAtStart>("refreshAtStart")
      .Operation("RefreshAll", static_cast<void (LevelProgress_Circle::*)(int)>(
                                   &LevelProgress_Circle::RefreshAll))
      .Operation("Fill_Change", &LevelProgress_Circle::Fill_Change)
      .Build();
}

BH_REFLECT(UICameraAngle) {
  return engine::TypeBuilder<UICameraAngle>("UICameraAngle").Build();
}
