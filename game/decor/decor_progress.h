#pragma once
// DecorProgress: the decoration view's progress display. Each time it is shown it lists the
// kinds of the current room and shows "0 %"; every variant taken on the choice panel counts
// its kind once, and the shown number runs smoothly (a tenth of the gap per frame) to
// ⌊done / all × 100⌋. At 100 the finishing sequence plays once: the particle effect, the
// room's "Decor3D_rotation", the choice panel hidden after 0.1 s and the close button shown
// 2 s later.
//
// Listens to the panel from creation on; place it outside `decorSelection`, which it hides.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"
#include "engine/tasks/task.h"

namespace engine {
class Animation;
class ParticleSystem;
class Text;
}  // namespace engine

class DecorManager;
class DecorPack;
class DecorScroll;

class DecorProgress : public engine::Component {
  BH_OBJECT(DecorProgress, engine::Component)

  /// Share of the remaining gap closed per frame; a gap below kSnap is closed at once.
  static constexpr float kApproach = 0.1f;
  static constexpr float kSnap = 0.2f;
  /// Seconds from the start of the finish until the panel hides, then until the close button.
  static constexpr float kHidePanelDelay = 0.1f;
  static constexpr float kCloseButtonDelay = 2.0f;

  // Designer inputs.
  engine::Ref<DecorScroll> decorScroll;
  engine::Ref<DecorManager> decorManager;
  engine::Ref<engine::Text> progressText;
  /// The distinct kinds of the room, in order of first appearance.
  std::vector<std::string> allTypeList;
  /// The distinct kinds taken.
  std::vector<std::string> selectedTypeList;
  /// The running text task; empty when none.
  engine::TaskHandle textTask;
  /// The number shown and the number it runs to, percent.
  float currentProgress = 0;
  float nextProgress = 0;
  engine::Ref<engine::ParticleSystem> finishPartcile;
  engine::Ref<engine::GameObject> closButton;
  /// The choice panel.
  engine::Ref<engine::GameObject> decorSelection;
  engine::Ref<engine::Animation> roomAnim;

  /// ⌊currentProgress⌋ followed by " %".
  std::string ProgressString() const;
  /// Counts a taken variant's kind and runs the number to the new share.
  void OnPackTaken(DecorPack* pack);

  void Awake() override;
  void OnEnable() override;

 private:
  engine::Task TextTask();
  void ShowText();

  bool finished_ = false;
  int shownValue_ = -1;  // the whole number last written to progressText
};
