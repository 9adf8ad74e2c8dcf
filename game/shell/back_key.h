#pragma once
// BackKey: the phone's system back key (engine::Key::Back; Escape on a desktop) opens the
// settings panel, and closes it again when it is open.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"

class Setting;

class BackKey : public engine::Component {
  BH_OBJECT(BackKey, engine::Component)

  /// Designer input: the settings panel the key opens.
  engine::Ref<Setting> setting;

  void Update() override;
};
