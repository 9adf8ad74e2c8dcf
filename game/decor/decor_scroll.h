#pragma once
// DecorScroll: the decoration view's choice panel. Each time it is shown it rebuilds one
// button per choice of the current room (in choiceList order) under `choiceParent` and
// reveals one group of `buttonShowCount` buttons, the variants of one kind. Taking a variant
// moves on to the next group (groups wrap at both ends) and raises OnGetEvent.
//
// Every button's OnPackSelected places the variant in the room first, then marks the
// buttons of that kind here; one second after a tap the change buttons play their clip.
// `currentTypeIndex` is kept between visits. With `buttonSpacing` set, a revealed group is laid
// out in a row.
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"
#include "engine/tasks/task.h"

namespace engine {
class Animation;
}  // namespace engine

class DecorManager;
class DecorPack;
class DecorRoom;
class DecorScrollButton;

class DecorScroll : public engine::Component {
  BH_OBJECT(DecorScroll, engine::Component)

  /// Seconds before a revealed group starts to show, and between its buttons' show clips.
  static constexpr float kRevealDelay = 0.5f;
  static constexpr float kShowInterval = 0.14f;
  /// Seconds from a tap until the change buttons play their clip.
  static constexpr float kChangeButtonDelay = 1.0f;

  // Designer inputs.
  /// The choice button template.
  engine::Ref<DecorScrollButton> decorScrollButton;
  engine::Ref<DecorManager> decorManager;
  /// Container of the buttons.
  engine::Ref<engine::GameObject> choiceParent;
  /// Raised when a variant is taken.
  engine::Event<DecorPack*> OnGetEvent;
  /// One button per choice, in choiceList order.
  std::vector<engine::Ref<DecorScrollButton>> allButtons;
  /// The panel's change buttons; each plays its default clip a second after a tap.
  std::vector<engine::Ref<engine::Animation>> changeButtonAnims;
  /// Position of the first button of the group shown.
  int32_t currentTypeIndex = 0;
  /// The running reveal; empty when none.
  engine::TaskHandle delayActivationTask;
  /// Buttons per group: the variants of one kind.
  int32_t buttonShowCount = 3;
  /// Canvas units between the centres of a group's buttons, laid out in a row centred on
  /// choiceParent; 0 leaves every button where its template puts it.
  float buttonSpacing = 0;

  /// Moves to the next (or previous) group, wrapping at both ends, and reveals it.
  void ChangeButtons(bool isNext);
  void NextButtons() { ChangeButtons(true); }
  void PreviousButtons() { ChangeButtons(false); }

  /// Position of the group's first button among allButtons.
  int32_t FirstShownIndex() const;

  void OnEnable() override;

 private:
  void BuildButtons();
  void RevealGroup();
  engine::Task RevealTask(int32_t first);
  engine::Task PlayChangeButtons();
  void OnSelected(DecorPack* pack);
  void OnGet(DecorPack* pack);
  void ReportGroupErrors(const DecorRoom& room) const;
};
