#pragma once
// A small decoration set built in code: variant templates of a few kinds, a room template
// with holder points, and a DecorManager with its room parent.
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "game/decor/decor_holder_point.h"
#include "game/decor/decor_manager.h"
#include "game/decor/decor_pack.h"
#include "game/decor/decor_room.h"
#include "tests/support/world_fixture.h"

namespace decortest {

class DecorTest : public testkit::WorldTest {
 protected:
  /// A variant template "<kind>_<index>" with an icon "icon_<kind>_<index>".
  DecorPack* MakeVariant(const std::string& kind, int index) {
    engine::GameObject* t = world().CreateTemplate(kind + "_" + std::to_string(index));
    DecorPack* pack = t->AddComponent<DecorPack>();
    pack->itemName = kind;
    pack->itemIndex = index;
    pack->icon = "icon_" + kind + "_" + std::to_string(index);
    return pack;
  }

  /// `variants` variants of each kind, grouped by kind in the given order.
  std::vector<DecorPack*> MakeChoices(const std::vector<std::string>& kinds, int variants = 3) {
    std::vector<DecorPack*> out;
    for (const std::string& kind : kinds)
      for (int i = 0; i < variants; ++i)
        out.push_back(MakeVariant(kind, i));
    return out;
  }

  /// A room template with one holder point per entry of `pointKinds` (targets taken from
  /// `choices` by kind, variant 0) and `choices` as its choice list.
  DecorRoom* MakeRoom(const std::string& name, const std::vector<std::string>& pointKinds,
                      const std::vector<DecorPack*>& choices) {
    engine::GameObject* root = world().CreateTemplate(name);
    DecorRoom* room = root->AddComponent<DecorRoom>();
    for (size_t i = 0; i < pointKinds.size(); ++i) {
      engine::GameObject* slot =
          world().CreateTemplate("Point" + std::to_string(i), &root->transform());
      DecorHolderPoint* point = slot->AddComponent<DecorHolderPoint>();
      for (DecorPack* c : choices)
        if (c->itemName == pointKinds[i]) {
          point->decorPack = c;
          break;
        }
      room->decorHolderPoints.emplace_back(point);
    }
    for (DecorPack* c : choices)
      room->choiceList.emplace_back(c);
    return room;
  }

  /// A DecorManager whose room parent is an active "DecorRoomParent".
  DecorManager* MakeDecorManager() {
    roomParent = Make("DecorRoomParent");
    DecorManager* manager = Make("DecorManager")->AddComponent<DecorManager>();
    manager->decorRoomParent = roomParent;
    return manager;
  }

  /// The DecorPack on the holder point's placed copy (its first child), or null.
  static const DecorPack* Placed(const DecorHolderPoint& point) {
    if (point.gameObject().ChildCount() == 0) return nullptr;
    return point.gameObject().Child(0)->GetComponent<DecorPack>();
  }

  engine::GameObject* roomParent = nullptr;
};

}  // namespace decortest
