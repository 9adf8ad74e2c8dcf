#pragma once
// DevOpenDecorRoom: a developer component for test scenes. It opens a decoration room the way
// a finished building does (UIManager's start menu and a fresh room, with a pending unlock
// that logs "dev: unlock after <room>"), without a site to complete: the first room of `rooms`
// before the first frame when `openOnStart` is set, and the next one on each press of `key`.
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"
#include "engine/input/key.h"

class DecorRoom;

class DevOpenDecorRoom : public engine::Component {
  BH_OBJECT(DevOpenDecorRoom, engine::Component)

  // Designer inputs.
  /// Room templates, opened in turn.
  std::vector<engine::Ref<DecorRoom>> rooms;
  bool openOnStart = true;
  /// Opens the next room.
  engine::Key key = engine::Key::D;
  /// The room opened next.
  int32_t nextRoom = 0;

  /// Opens the next room of the list.
  void OpenNextRoom();

  void Start() override;
  void Update() override;
};
