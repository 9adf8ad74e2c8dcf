/*
 * Swaps the live decoration room for a fresh copy of a template, then hands the copy its save key,
 * stored choices and content check.
 */
#include "game/decor/decor_manager.h"

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "game/decor/decor_room.h"

BH_REFLECT(DecorManager) {
  return engine::TypeBuilder<DecorManager>("DecorManager")
      .Required<&DecorManager::decorRoomParent>("decorRoomParent")
      .Build();
}

DecorRoom* DecorManager::CurrentDecorRoom() const {
  return currentDecorRoom.Get();
}

void DecorManager::CreateRoom(DecorRoom* room, const std::string& saveKey) {
  engine::GameObject* parent = decorRoomParent.Get();
  if (!room) {
    engine::log::Error("decor: DecorManager '{0}': no room to build", Name());
    return;
  }
  if (!parent) return;
  // Takes Child(0) every time because the remaining children move down; three children give three
  // passes.
  for (int i = parent->ChildCount(); i > 0; --i)
    world().DestroyImmediate(parent->Child(0));
  currentDecorRoom = world().Instantiate(*room, &parent->transform());
  DecorRoom* copy = currentDecorRoom.Get();
  if (!copy) return;
  copy->saveKey = saveKey;
  // Needs saveKey set first, as an empty key makes this return without placing anything.
  copy->RestoreChoices();
  engine::log::Info("  current room name   {0}", copy->Name());
  copy->ReportContentErrors();
}
