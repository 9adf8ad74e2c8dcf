#pragma once
// DecorScrollButton: one choice button of the decoration panel, made from a button template
// by Create. A tap on the button previews its variant (OnPackSelected); its get control
// (wired in the template to Button_Get) takes it (OnPackSelected, then OnGetButton).
// RefreshOnTypeSelection marks the button whose variant number matches a choice of its kind
// and, half a second later, bounces that button's get control.
//
// The button's own object carries the UI Button whose tap is Button_Show; `anim` plays
// "DecorScrollButton_Show" and "DecorScrollButton_Selection".
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"
#include "engine/math/math.h"
#include "engine/tasks/task.h"

namespace engine {
class Animation;
class Image;
class Transform;
}  // namespace engine

class DecorPack;

class DecorScrollButton : public engine::Component {
  BH_OBJECT(DecorScrollButton, engine::Component)

  /// Seconds from a mark until the get control bounces.
  static constexpr float kBounceDelay = 0.5f;

  // Designer inputs (the template's parts).
  engine::Ref<engine::Image> iconImage;
  /// The get control's clip player; plays "BuildingCreate_bounce" when the variant is marked.
  engine::Ref<engine::Animation> getButtonAnim;
  /// Hidden when the button is made.
  engine::Ref<engine::GameObject> checkMark;
  /// The choice this button stands for; set by Create.
  engine::Ref<DecorPack> decorPack;
  /// Raised on a tap and when taken, with the choice.
  engine::Event<DecorPack*> OnPackSelected;
  /// Raised when taken, with the choice.
  engine::Event<DecorPack*> OnGetButton;
  engine::Ref<engine::Animation> anim;
  /// The button's background.
  engine::Ref<engine::Image> buttonImage;
  engine::Color buttonColor_typeNotSelected{1, 1, 1, 1};
  /// Background sprites while the variant is not marked and marked.
  std::string buttonSprite_notSelected;
  std::string buttonSprite_selected;
  /// The pending bounce; empty when none.
  engine::TaskHandle getButtonAnimTask;

  /// A copy of this template under `parent`, standing for `pack`.
  DecorScrollButton* Create(DecorPack* pack, engine::Transform* parent) const;
  /// The button's tap: raises OnPackSelected.
  void Button_Show();
  /// The get control's tap: OnPackSelected, OnGetButton, then "DecorScrollButton_Selection".
  void Button_Get();
  /// Marks the button when its variant number equals `pack`'s and restarts its bounce.
  void RefreshOnTypeSelection(DecorPack* pack);
  void AnimShow();

 private:
  engine::Task BounceGetButton();
};
