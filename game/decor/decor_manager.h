#pragma once
// DecorManager: builds the one live decoration room. CreateRoom empties `decorRoomParent`
// (destroying the previous copy at once) and places a fresh copy of the room template under
// it, logging "  current room name   <name>". The copy wakes when the parent is shown.
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"

class DecorRoom;

class DecorManager : public engine::Component {
  BH_OBJECT(DecorManager, engine::Component)

  /// The live copy; absent before the first room and after the parent was emptied.
  engine::Ref<DecorRoom> currentDecorRoom;
  /// Designer input: where the live copy is placed.
  engine::Ref<engine::GameObject> decorRoomParent;

  DecorRoom* CurrentDecorRoom() const;

  /// Replaces the live room by a copy of `room` (a template or a scene object). A null room or
  /// a missing parent logs an error and leaves the previous room.
  /// Builds a copy of `room` whose choices are stored under `saveKey` (the building's; empty:
  /// not stored) and places the stored ones.
  void CreateRoom(DecorRoom* room, const std::string& saveKey = {});
};
