// The decoration content as shipped: the room templates and their choices, and the test scene
// played headless through the real UI (taps at screen pixels) from the start menu to the
// close button.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/assets/asset_store.h"
#include "engine/input/input_script.h"
#include "engine/input/input_system.h"
#include "engine/render/camera.h"
#include "engine/scene/scene_manager.h"
#include "engine/storage/analytics.h"
#include "engine/storage/key_value_store.h"
#include "engine/ui/ui_components.h"
#include "engine/ui/ui_system.h"
#include "game/decor/decor_holder_point.h"
#include "game/decor/decor_manager.h"
#include "game/decor/decor_pack.h"
#include "game/decor/decor_progress.h"
#include "game/decor/decor_room.h"
#include "game/decor/ui_manager.h"
#include "game/items/game_layers.h"
#include "game/vehicle/player_manager.h"
#include "game/vehicle/simple_car.h"
#include "tests/support/world_fixture.h"

namespace {

// Runs against the real asset files, with storage and analytics kept in memory so that a run
// starts with no saved progress and leaves none.
class DecorContentTest : public testkit::WorldTest {
 protected:
  DecorContentTest() {
    engine::Store::SetCurrent(engine::KeyValueStore::OpenInMemory());
    engine::Analytics::SetCurrent(engine::Analytics::InMemory());
    EXPECT_TRUE(GameLayers::Load(world()));
    // The taps in the scripts below are pixels of a 1280 by 720 screen; another size would move
    // the controls away from under them.
    input.SetScreenSize(1280, 720);
    engine::UISystem::Install(world());
  }

  // Gives the DecorRoom of the loaded template, not of a live copy. A failed load is recorded as a
  // test failure and returns null, so callers that go on to use the room must check it.
  DecorRoom* LoadRoom(const std::string& path) {
    std::string error;
    engine::GameObject* t = engine::AssetStore::Of(world()).LoadTemplate(path, error);
    EXPECT_NE(t, nullptr) << error;
    return t ? t->GetComponent<DecorRoom>() : nullptr;
  }
  // Parses the script, hands it to the input system and steps the world for the given number of
  // frames. Nothing checks that the script has ended, so frames must cover its waits and its taps:
  // the first script below waits 390 frames and is given 394. A parse failure leaves this helper
  // but not the calling test.
  void Play(const std::string& script, int frames) {
    engine::InputScript s;
    std::string error;
    ASSERT_TRUE(engine::InputScript::Parse(script, s, error)) << error;
    input.PlayScript(std::move(s));
    Steps(frames, 1.0f / 60.0f);
  }
  // Reads the lines logged so far, so it belongs at the end of a test.
  void ExpectNoErrors() {
    for (const engine::LogLine& line : log().Lines())
      EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
  }

  // The world goes first, while the store and analytics are still set, so that objects being
  // destroyed can still reach them. They are then cleared so the next test does not inherit them.
  ~DecorContentTest() override {
    world_.reset();
    engine::Analytics::SetCurrent(nullptr);
    engine::Store::SetCurrent(nullptr);
  }

  // Initialised before the constructor body, which already uses it to set the screen size.
  engine::InputSystem& input = engine::InputSystem::Install(world());
};

TEST_F(DecorContentTest, EachRoomOffersThreeKindsOfThreeVariantsForItsHolderPoints) {
  // The kinds are listed in the order of each room's choice list, because the loop below looks
  // them up by position.
  const std::map<std::string, std::vector<std::string>> rooms = {
      {"templates/decor/houseRoom", {"sofa", "lamp", "table"}},
      {"templates/decor/shopRoom", {"counter", "shelf", "sign"}}};
  const std::filesystem::path root = engine::AssetStore::Of(world()).root();
  for (const auto& [path, kinds] : rooms) {
    SCOPED_TRACE(path);
    DecorRoom* room = LoadRoom(path);
    ASSERT_NE(room, nullptr);
    EXPECT_TRUE(room->ReportContentErrors());
    ASSERT_EQ(room->ChoiceList().size(), 9u);
    // Choices are grouped by kind, three in a row: entry 7 has to be kind 7 / 3 = 2, the third
    // one, with itemIndex 7 % 3 = 1. The scroll panel shows groups of three and relies on this
    // order.
    for (size_t i = 0; i < 9; ++i) {
      const DecorPack* pack = room->ChoiceList()[i].Get();
      ASSERT_NE(pack, nullptr);
      EXPECT_EQ(pack->itemName, kinds[i / 3]);
      EXPECT_EQ(pack->itemIndex, static_cast<int>(i % 3));
      // The icon is stored without its extension and relative to the asset root.
      EXPECT_TRUE(std::filesystem::exists(root / (pack->icon + ".png"))) << pack->icon;
      EXPECT_GT(pack->gameObject().ChildCount(), 0) << "a variant has a model";
    }
    // A set, because several holder points may share a kind. Equality works both ways: no point
    // asks for a kind that has no variants, and no kind lacks a place to go.
    std::set<std::string> pointKinds;
    for (const auto& point : room->decorHolderPoints)
      pointKinds.insert(point->DecorPackTarget()->itemName);
    EXPECT_EQ(pointKinds, std::set<std::string>(kinds.begin(), kinds.end()));
  }
  ExpectNoErrors();
}

TEST_F(DecorContentTest, TheTestSceneIsPlayedFromTheStartMenuToTheCloseButton) {
  ASSERT_TRUE(engine::SceneManager::Of(world()).LoadNow("decor_test").ok) << log().Texts().back();
  Steps(5, 1.0f / 60.0f);
  UIManager* ui = UIManager::instance.Get();
  ASSERT_NE(ui, nullptr);
  ASSERT_TRUE(ui->IsDecorStartMenuActive());
  // Held as a Ref so that the check after the shop opens can see that this copy was destroyed; a
  // plain pointer would dangle there.
  engine::Ref<DecorRoom> room = ui->decorManager->CurrentDecorRoom();
  ASSERT_TRUE(room);
  EXPECT_EQ(room->Name(), "HouseRoom");

  // Decorate (the menu's button), then take a variant of each kind with its GET control:
  // the second of the first group, the first of the next, the third of the last.
  Play(R"(down 640 282
up
frames 50
down 640 68
up
frames 70
down 534 68
up
frames 70
down 746 68
up
frames 200
)",
       394);
  EXPECT_FALSE(ui->IsDecorStartMenuActive());
  EXPECT_FALSE(ui->gameObjecets[0]->activeSelf());
  // itemIndex counts from zero, so the second, first and third variants tapped above are 1, 0 and
  // 2.
  const std::map<std::string, int> expected = {{"sofa", 1}, {"lamp", 0}, {"table", 2}};
  for (const auto& point : room->decorHolderPoints) {
    const DecorPack* placed = point->currentDecorPack.Get();
    ASSERT_NE(placed, nullptr) << point->Name();
    EXPECT_EQ(placed->itemIndex, expected.at(placed->itemName)) << point->Name();
  }
  DecorProgress* progress = world().FindObjectOfType<DecorProgress>();
  ASSERT_NE(progress, nullptr);
  // Three kinds taken out of three. Reaching the end also hides the panel and shows the close
  // button, which the 200 frames at the end of the script leave time for.
  EXPECT_EQ(progress->progressText->text, "100 %");
  EXPECT_FALSE(progress->decorSelection->activeSelf());
  ASSERT_TRUE(progress->closButton->activeSelf());
  // Finishing the room is not enough to run the unlock; it stays pending until the view is closed.
  EXPECT_EQ(log().Count("dev: unlock after HouseRoom"), 0);

  // DONE brings the game view back and releases the pending unlock once.
  Play("down 640 106\nup\nframes 5\n", 7);
  EXPECT_TRUE(ui->gameObjecets[0]->activeSelf());
  for (const auto& object : ui->decorObjects)
    EXPECT_FALSE(object->activeSelf()) << object->Name();
  EXPECT_EQ(log().Count("dev: unlock after HouseRoom"), 1);

  // The next visit (the shop) starts afresh: its own buttons, "0 %", the panel shown again.
  Play("key D\nframes 5\ndown 640 282\nup\nframes 40\n", 47);
  // The D key brings up the shop's start menu, and the tap on the same spot as before enters its
  // decoration view.
  ASSERT_NE(ui->decorManager->CurrentDecorRoom(), nullptr);
  EXPECT_EQ(ui->decorManager->CurrentDecorRoom()->Name(), "ShopRoom");
  EXPECT_FALSE(room) << "the house copy is gone";
  // Nine is the number of buttons left from the house visit, which are hidden before the shop's
  // own are shown.
  EXPECT_TRUE(log().Contains("DecorScroll   OnEnable   hideCount 9"));
  EXPECT_TRUE(progress->decorSelection->activeSelf());
  EXPECT_FALSE(progress->closButton->activeSelf());
  EXPECT_EQ(progress->progressText->text, "0 %");
  // Still one: opening the second room must not run the first room's unlock again.
  EXPECT_EQ(log().Count("dev: unlock after HouseRoom"), 1);
  ExpectNoErrors();
}

TEST_F(DecorContentTest, InThePlayableSceneTheDecorationViewTakesTheScreenAndTheTouch) {
  ASSERT_TRUE(engine::SceneManager::Of(world()).LoadNow("playable").ok) << log().Texts().back();
  Steps(5, 1.0f / 60.0f);
  UIManager* ui = UIManager::instance.Get();
  ASSERT_NE(ui, nullptr);
  PlayerManager* player = PlayerManager::instance.Get();
  ASSERT_NE(player, nullptr);
  // Remembered so that the end of the test can check that this same camera draws again, not just
  // some camera.
  engine::Camera* gameCamera = engine::Camera::Rendering(world());
  ASSERT_NE(gameCamera, nullptr);

  // Opens the menu directly with the shop template, so the test need not drive the vehicle to a
  // building first.
  ui->OpenDecorStartMenu(LoadRoom("templates/decor/shopRoom"));
  Play("down 640 282\nup\nframes 30\n", 32);
  EXPECT_FALSE(ui->gameObjecets[0]->activeSelf()) << "the HUD is hidden";
  engine::Camera* drawn = engine::Camera::Rendering(world());
  ASSERT_NE(drawn, nullptr);
  EXPECT_EQ(drawn->gameObject().Name(), "DecorCamera");

  // A drag over the decoration view does not steer the vehicle.
  const engine::Vector3 start = player->simpleCar->transform().position();
  Play("down 300 600\nframes 60 move 300 700\nup\nframes 30\n", 92);
  // A small tolerance instead of equality lets the vehicle settle a little on its physics, while a
  // steered one would go much further in 60 frames of dragging.
  EXPECT_LT(engine::math::Distance(player->simpleCar->transform().position(), start), 0.05f);

  // The same call that enters the view also leaves it. One frame is stepped afterwards before the
  // objects and the camera are read.
  ui->DecorViewActivation();
  Step(1.0f / 60.0f);
  EXPECT_TRUE(ui->gameObjecets[0]->activeSelf());
  EXPECT_EQ(engine::Camera::Rendering(world()), gameCamera);
  ExpectNoErrors();
}

}  // namespace
