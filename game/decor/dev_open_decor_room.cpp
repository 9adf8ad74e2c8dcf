/*
 * Walks through a list of rooms in a circle, opening one per call through the shared UIManager and
 * queueing a log line as the unlock. Start and Update both end in OpenNextRoom, which keeps its
 * position in nextRoom.
 */
#include "game/decor/dev_open_decor_room.h"

#include <cstddef>
#include <string>

#include "engine/input/input.h"
#include "engine/log/log.h"
#include "game/decor/building_manager.h"
#include "game/decor/decor_room.h"
#include "game/decor/ui_manager.h"

BH_REFLECT(DevOpenDecorRoom) {
  return engine::TypeBuilder<DevOpenDecorRoom>("DevOpenDecorRoom")
      .Field<&DevOpenDecorRoom::rooms>("rooms")
      .Field<&DevOpenDecorRoom::openOnStart>("openOnStart")
      .Field<&DevOpenDecorRoom::key>("key")
      .Field<&DevOpenDecorRoom::nextRoom>("nextRoom")
      .Operation("OpenNextRoom", &DevOpenDecorRoom::OpenNextRoom)
      .Build();
}

void DevOpenDecorRoom::Start() {
  if (openOnStart) OpenNextRoom();
}

void DevOpenDecorRoom::Update() {
  if (engine::Input::GetKeyDown(key)) OpenNextRoom();
}

void DevOpenDecorRoom::OpenNextRoom() {
  UIManager* ui = UIManager::instance.Get();
  if (!ui || rooms.empty()) {
    engine::log::Error("dev: DevOpenDecorRoom '{0}': {1}", Name(),
                       ui ? "rooms is empty" : "no UIManager in the scene");
    return;
  }
  // A negative nextRoom counts as 0 and a large one wraps: with 3 rooms, 5 opens index 2 and
  // stores 0 as the next.
  const size_t index = static_cast<size_t>(nextRoom < 0 ? 0 : nextRoom) % rooms.size();
  nextRoom = static_cast<int32_t>((index + 1) % rooms.size());
  DecorRoom* room = rooms[index].Get();
  ui->OpenDecorStartMenu(room);
  if (BuildingManager* buildings = ui->buildingManager.Get()) {
    // The name is copied into the delegate, so the later log does not need the room to exist
    // still. An empty list entry is logged as "nothing".
    std::string roomName = room ? room->Name() : "nothing";
    buildings->AddUnlockAction(engine::Delegate<>::Owned(
        this, [roomName] { engine::log::Info("dev: unlock after {0}", roomName); }));
  }
}
