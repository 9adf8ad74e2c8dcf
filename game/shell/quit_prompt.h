#pragma once
// QuitPrompt: the pop-up that asks "Leave the game?" before the app quits, with the buttons
// "Stay" and "Leave".
//
//   Show()   opens it: the content on, then the clip "QuitPrompt_Open"
//   Hide()   closes it (what "Stay" does): the clip "QuitPrompt_Close", the content off when
//            the clip has played (at once without the clip)
//   Leave()  asks the app to quit (World::RequestQuit): the run ends after this frame, the
//            usual way, with the save checkpointed
//
// BackKey opens and closes it. IsOpen turns false as soon as closing starts, so a back key
// pressed during the close clip is not taken for "Stay" again; Show during the close clip
// opens it again at once. A pop-up: GameUIPanelsManager does not count it.
#include "engine/anim/animation.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"
#include "engine/tasks/task.h"
#include "game/shell/game_ui_panel.h"

class QuitPrompt : public GameUIPanel {
  BH_OBJECT(QuitPrompt, GameUIPanel)

  static constexpr const char* openClip = "QuitPrompt_Open";
  static constexpr const char* closeClip = "QuitPrompt_Close";

  /// Designer input: plays the open and close clips (none: the prompt just shows and hides).
  engine::Ref<engine::Animation> anim;

  bool IsPopup() const override { return true; }
  /// Shown and not on its way out.
  bool IsOpen() const { return IsActive() && !closing_; }

  void Show() override;
  void Hide() override;
  void Leave();
  void OnDisable() override;

 protected:
  void OnShow() override;
  void OnHide() override {}

 private:
  /// Plays `clip`; its length in seconds, 0 when there is nothing to wait for.
  float PlayClip(const char* clip);
  engine::Task HideAfter(float seconds);

  engine::TaskHandle closeTask_;
  bool closing_ = false;
};
