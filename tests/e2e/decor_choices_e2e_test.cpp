// Decoration choices last, end to end on the playable scene: a taken variant is stored under
// the building's key as it is placed, a restart finds the finished house with its room pad,
// and parking on the pad opens the room again with the stored furnishings in place; driving
// across the pad opens nothing.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/core/game_object.h"
#include "engine/storage/key_value_store.h"
#include "game/decor/decor_holder_point.h"
#include "game/decor/decor_manager.h"
#include "game/decor/decor_pack.h"
#include "game/decor/decor_room.h"
#include "game/decor/ui_manager.h"
#include "game/orders/decor_room_pad.h"
#include "game/shell/game_ui_panel.h"
#include "game/vehicle/player_manager.h"
#include "tests/support/level/level_fixture.h"

namespace {

constexpr float kDt = testkit::kLevelDt;

class DecorChoicesE2ETest : public testkit::SaveFileTest {
 protected:
  DecorChoicesE2ETest() {
    engine::Store::SetInt("workshop_isCompleted", 1);
    engine::Store::SetInt("house_isCompleted", 1);
  }
  ~DecorChoicesE2ETest() override { End(); }
  // Ends the start without quitting, so only what play stored is on the file.
  void End() {
    if (level) level->Abandon();
    level.reset();
  }
  void Start() {
    level.emplace(testkit::LevelOptions{.seed = 5});
    ASSERT_TRUE(level->loaded);
    world = &level->world;
    Run(0.2f);
    world->FindObjectOfType<StartPanel>()->TapToStart();
    Run(0.5f);
  }
  void Run(float seconds) { level->Run(seconds); }
  DecorRoomPad* Pad() const {
    for (DecorRoomPad* pad : world->FindObjectsOfType<DecorRoomPad>(true))
      if (pad->saveKey == "house") return pad;
    return nullptr;
  }
  void Put(const engine::Vector3& at) {
    engine::Transform& car = PlayerManager::instance->transform();
    car.SetPosition({at.x, car.position().y, at.z});
  }
  // The variant index at each holder point of the live room, by kind ("" when empty).
  std::string Furnishings() const {
    DecorRoom* room = world->FindObjectOfType<DecorManager>()->CurrentDecorRoom();
    std::string out;
    for (const auto& point : room->decorHolderPoints) {
      const DecorPack* placed =
          point && point->currentDecorPack ? point->currentDecorPack.Get() : nullptr;
      const bool shown = point && point->transform().childCount() > 0;
      out += placed && shown ? placed->itemName + std::to_string(placed->itemIndex) + " " : "- ";
    }
    return out;
  }

  std::optional<testkit::Level> level;
  engine::World* world = nullptr;
};

TEST_F(DecorChoicesE2ETest, ChoicesAreStoredAndTheRoomOpensAgainWithThemAfterARestart) {
  Start();
  DecorRoomPad* pad = Pad();
  ASSERT_NE(pad, nullptr) << "the finished house shows its room pad";
  ASSERT_TRUE(pad->gameObject().activeInHierarchy());
  UIManager* ui = UIManager::instance.Get();
  ASSERT_NE(ui, nullptr);

  // Across the pad: nothing opens.
  const engine::Vector3 at = pad->transform().position();
  for (int i = -12; i <= 12; ++i) {
    Put({at.x + 0.25f * static_cast<float>(i), 0, at.z});
    world->Step(kDt);
  }
  Put({at.x + 8, 0, at.z});
  Run(0.5f);
  EXPECT_FALSE(ui->IsDecorStartMenuActive());

  // Parked on it: the start menu opens; take two variants in the room.
  Put(at);
  Run(1.5f);
  ASSERT_TRUE(ui->IsDecorStartMenuActive());
  DecorRoom* room = world->FindObjectOfType<DecorManager>()->CurrentDecorRoom();
  ASSERT_NE(room, nullptr);
  EXPECT_EQ(room->saveKey, "house");
  int taken = 0;
  std::string firstKind;
  for (const auto& choice : room->ChoiceList()) {
    if (!choice || choice->itemIndex != 2 || taken == 2) continue;
    room->OnPackSelected(choice.Get());
    if (firstKind.empty()) firstKind = choice->itemName;
    ++taken;
  }
  ASSERT_EQ(taken, 2);
  EXPECT_EQ(engine::Store::GetInt("house_" + std::string("decor_") + firstKind, -1), 2);
  const std::string chosen = Furnishings();
  Put({at.x + 8, 0, at.z});  // driving off closes the menu
  Run(0.5f);
  EXPECT_FALSE(ui->IsDecorStartMenuActive());

  // A new start: the pad is back, and parking on it shows the same furnishings.
  End();
  OpenSave();
  Start();
  pad = Pad();
  ASSERT_NE(pad, nullptr);
  Put(pad->transform().position());
  Run(1.5f);
  ASSERT_TRUE(UIManager::instance->IsDecorStartMenuActive());
  EXPECT_EQ(Furnishings(), chosen);
  EXPECT_NE(chosen.find(firstKind + "2"), std::string::npos) << chosen;
  ExpectNoErrors();
}

}  // namespace
