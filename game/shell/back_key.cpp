#include "game/shell/back_key.h"

#include "engine/input/input.h"
#include "engine/input/key.h"
#include "game/shell/setting.h"

BH_REFLECT(BackKey) {
  return engine::TypeBuilder<BackKey>("BackKey").Required<&BackKey::setting>("setting").Build();
}

void BackKey::Update() {
  if (!engine::Input::GetKeyDown(engine::Key::Back) &&
      !engine::Input::GetKeyDown(engine::Key::Escape))
    return;
  if (Setting* panel = setting.Get()) panel->OnGearClick();
}
