/*
 * Opens and closes the prompt around its clips, with closing_ true from the start of the close
 * clip until the content is hidden. Show in that span cancels the waiting task and replays the
 * open clip, skipping the base Show because the base Hide has not run yet.
 */
#include "game/shell/quit_prompt.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/log/log.h"

void QuitPrompt::Show() {
  if (closing_) {
    StopTask(closeTask_);
    closing_ = false;
    PlayClip(openClip);
    return;
  }
  GameUIPanel::Show();
}

void QuitPrompt::OnShow() {
  PlayClip(openClip);
}

void QuitPrompt::Hide() {
  // IsOpen is false while closing, so a second Hide cannot start a second task.
  if (!IsOpen() || !gameObject().activeInHierarchy()) return;
  const float seconds = PlayClip(closeClip);
  if (seconds <= 0) {
    GameUIPanel::Hide();
    return;
  }
  closing_ = true;
  closeTask_ = StartTask(HideAfter(seconds), "close");
}

engine::Task QuitPrompt::HideAfter(float seconds) {
  co_await engine::WaitForSeconds(seconds);
  // Cleared before the base Hide, so an OnDisable raised from within it returns early.
  closing_ = false;
  GameUIPanel::Hide();
}

// Switched off half-way through closing: the task is gone, so finish the close here.
void QuitPrompt::OnDisable() {
  if (!closing_) return;
  StopTask(closeTask_);
  closing_ = false;
  SetIsActive(false);
  ClosedEvent.Invoke();
  if (content) content->SetActive(false);
}

void QuitPrompt::Leave() {
  engine::log::Info("shell: leaving the game");
  world().RequestQuit();
}

float QuitPrompt::PlayClip(const char* clip) {
  if (!anim) return 0;
  if (!anim->Play(clip)) {
    engine::log::Error("shell: QuitPrompt on '{0}': no animation clip '{1}'", gameObject().Name(),
                       clip);
    // A length of 0 makes Hide close at once, so a missing clip cannot keep the prompt open.
    return 0;
  }
  const engine::AnimationClip* playing = anim->currentClip();
  return playing ? playing->length : 0;
}

BH_REFLECT(QuitPrompt) {
  return engine::TypeBuilder<QuitPrompt>("QuitPrompt")
      .Field<&QuitPrompt::anim>("anim")
      .Operation("Leave", &QuitPrompt::Leave)
      .Build();
}
