#pragma once
// BackKey: the phone's system back key (engine::Key::Back; Escape on a desktop). Each press
// closes what is on top, as phone players expect, and asks before it quits:
//   - the quit prompt is open: it closes (the same as "Stay");
//   - the settings panel is on screen: it opens, or closes when it is open (its "Quit" button
//     opens the prompt);
//   - no settings panel on screen (the start screen): the quit prompt opens.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"

class QuitPrompt;
class Setting;

class BackKey : public engine::Component {
  BH_OBJECT(BackKey, engine::Component)

  /// Designer input: the settings panel the key opens and closes.
  engine::Ref<Setting> setting;
  /// Designer input: the prompt that asks before quitting.
  engine::Ref<QuitPrompt> quitPrompt;

  void Update() override;
};
