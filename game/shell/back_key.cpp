/*
 * Polls the keys once per frame and spends a press on a single branch, tested from the topmost
 * layer down.
 */
#include "game/shell/back_key.h"

#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/input/key.h"
#include "game/shell/quit_prompt.h"
#include "game/shell/setting.h"

BH_REFLECT(BackKey) {
  return engine::TypeBuilder<BackKey>("BackKey")
      .Required<&BackKey::setting>("setting")
      .Required<&BackKey::quitPrompt>("quitPrompt")
      .Build();
}

void BackKey::Update() {
  if (!engine::Input::GetKeyDown(engine::Key::Back) &&
      !engine::Input::GetKeyDown(engine::Key::Escape))
    return;
  // Either may be null: its branches are then skipped, and with both null the press does nothing.
  QuitPrompt* prompt = quitPrompt.Get();
  Setting* panel = setting.Get();
  if (prompt && prompt->IsOpen()) {
    prompt->Hide();
  } else if (panel && panel->gameObject().activeInHierarchy()) {
    panel->OnGearClick();
  } else if (prompt) {
    prompt->Show();
  }
}
