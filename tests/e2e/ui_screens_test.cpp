// The game's screens on phones and desktops: every button that can be pressed lies wholly on
// the screen and is at least 9 mm on its shorter side, in portrait and landscape, at desktop and
// phone densities (the settings and the quit prompt open too); turning the screen lays the UI out
// again at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/input/input_system.h"
#include "engine/render/camera.h"
#include "engine/scene/scene_manager.h"
#include "engine/storage/analytics.h"
#include "engine/storage/key_value_store.h"
#include "engine/ui/ui_components.h"
#include "engine/ui/ui_system.h"
#include "game/hud/world_cards.h"
#include "game/items/game_layers.h"
#include "game/orders/order_place.h"
#include "game/shell/game_ui_panel.h"
#include "game/shell/quit_prompt.h"
#include "game/shell/setting.h"
#include "game/vehicle/player_manager.h"
#include "tests/support/world_fixture.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr float kMinTargetMm = 9.0f;

struct Screen {
  int width, height;
  float dpi;
};

// Buttons as laid out now: their pixel rects where they can be pressed.
// A laid-out element, in pixels.
struct PressableButton {
  std::string name;
  float x, y, width, height;  // pixels
};

std::vector<PressableButton> PressableButtons(const engine::UITree& tree) {
  std::vector<PressableButton> out;
  for (const engine::UICanvasInfo& canvas : tree.canvases()) {
    if (canvas.worldSpace) continue;
    for (int i = canvas.firstNode; i < canvas.endNode; ++i) {
      const engine::UINode& node = tree.nodes()[i];
      // Hidden ways: switched off, faded out, or scaled to nothing (a closed panel).
      if (!node.button || !node.interactable || !node.blocksRaycasts || node.alpha < 0.01f ||
          node.rect.width <= 0 || node.rect.height <= 0)
        continue;
      const float k = canvas.pixelsPerUnit;
      out.push_back({node.object->Name(), node.rect.x * k, node.rect.y * k, node.rect.width * k,
                     node.rect.height * k});
    }
  }
  return out;
}

// Texts as laid out now, with their pixel rects: none may run off the screen's sides.
std::vector<PressableButton> ShownTexts(const engine::UITree& tree) {
  std::vector<PressableButton> out;
  for (const engine::UICanvasInfo& canvas : tree.canvases()) {
    if (canvas.worldSpace) continue;
    for (int i = canvas.firstNode; i < canvas.endNode; ++i) {
      const engine::UINode& node = tree.nodes()[i];
      const auto* text = dynamic_cast<const engine::Text*>(node.graphic);
      if (!text || text->text.empty() || node.alpha < 0.01f || node.rect.width <= 0) continue;
      const float k = canvas.pixelsPerUnit;
      out.push_back({node.object->Name(), node.rect.x * k, node.rect.y * k, node.rect.width * k,
                     node.rect.height * k});
    }
  }
  return out;
}

// The screen box of a world-space rect (its four corners through the camera); `seen` is false
// when a corner lies behind the camera.
ScreenBox WorldRectOnScreen(const engine::RectTransform& rect, const engine::Camera& camera,
                            bool& seen) {
  ScreenBox box{1e9f, 1e9f, -1e9f, -1e9f};
  seen = true;
  for (float x : {0.0f, 1.0f}) {
    for (float y : {0.0f, 1.0f}) {
      const engine::Vector3 corner = rect.transform().TransformPoint(
          {(x - rect.pivot.x) * rect.sizeDelta.x, (y - rect.pivot.y) * rect.sizeDelta.y, 0});
      const engine::Vector3 p = camera.WorldToScreenPoint(corner);
      seen = seen && p.z > 0;
      box = {std::min(box.x0, p.x), std::min(box.y0, p.y), std::max(box.x1, p.x),
             std::max(box.y1, p.y)};
    }
  }
  return box;
}

class UiScreensTest : public testkit::WorldTest {
 protected:
  UiScreensTest() {
    engine::Store::SetCurrent(engine::KeyValueStore::OpenInMemory());
    engine::Analytics::SetCurrent(engine::Analytics::InMemory());
    GameUIPanelsManager::Reset();
  }
  ~UiScreensTest() override {
    world_.reset();
    GameUIPanelsManager::Reset();
    engine::Store::SetCurrent(nullptr);
    engine::Analytics::SetCurrent(nullptr);
  }

  void FreshWorld() {
    world_.reset();
    world_ = std::make_unique<engine::World>();
    GameUIPanelsManager::Reset();
  }
  void Open(const char* scene) {
    ASSERT_TRUE(GameLayers::Load(world()));
    input = &engine::InputSystem::Install(world());
    ui = &engine::UISystem::Install(world());
    ASSERT_TRUE(engine::SceneManager::Of(world()).LoadNow(scene).ok);
  }
  void Show(const Screen& s) {
    input->SetScreenSize(s.width, s.height);
    input->SetScreenDpi(s.dpi);
    Step(kDt);  // one frame: the loading screen must not move on to the level yet
  }
  void Tap(float x, float y) {
    input->FeedPointer(true, x, y);
    Step(kDt);
    input->FeedPointer(false, x, y);
    Steps(20, kDt);
  }
  // Every pressable button on screen and big enough; returns how many were checked.
  size_t CheckButtons(const Screen& s, const char* where) {
    Layout(s);
    const std::vector<PressableButton> buttons = PressableButtons(ui->tree());
    const float minPixels = kMinTargetMm / 25.4f * s.dpi;
    char screen[64];
    std::snprintf(screen, sizeof screen, "%s at %dx%d, %.0f dpi", where, s.width, s.height, s.dpi);
    for (const PressableButton& b : buttons) {
      SCOPED_TRACE(std::string(screen) + ": " + b.name);
      EXPECT_GE(b.x, -0.5f);
      EXPECT_GE(b.y, -0.5f);
      EXPECT_LE(b.x + b.width, s.width + 0.5f);
      EXPECT_LE(b.y + b.height, s.height + 0.5f);
      EXPECT_GE(std::min(b.width, b.height), minPixels)
          << b.width << " x " << b.height << " px, at least " << minPixels;
    }
    for (const PressableButton& t : ShownTexts(ui->tree())) {
      SCOPED_TRACE(std::string(screen) + ": text " + t.name);
      EXPECT_GE(t.x, -0.5f);
      EXPECT_LE(t.x + t.width, s.width + 0.5f);
    }
    return buttons.size();
  }

  // Lays the UI out now, as drawing does: the tree's nodes are valid until the scene changes,
  // and a frame may end with one (the start-up scene opens the loading screen).
  void Layout(const Screen& s) { ui->BuildDrawList(s.width, s.height, engine::Matrix4(1.0f)); }

  void CheckWorldCards();

  engine::InputSystem* input = nullptr;
  engine::UISystem* ui = nullptr;
};

const Screen kScreens[] = {
    {1280, 720, 96},    // desktop window
    {1920, 1080, 96},   // full-HD monitor
    {720, 1280, 320},   // small phone, portrait
    {1080, 1920, 420},  // phone, portrait
    {1920, 1080, 420},  // the same phone turned
    {1440, 3040, 550},  // tall, dense phone
};

TEST_F(UiScreensTest, TheLevelsButtonsFitAndAreLargeEnoughOnEveryScreen) {
  Open("playable");
  for (const Screen& s : kScreens) {
    Show(s);
    CheckButtons(s, "start screen");  // the whole screen takes the tap; no button needed
  }
  // The gameplay screen behind the start tap.
  Show(kScreens[3]);
  Tap(540, 960);
  for (const Screen& s : kScreens) {
    Show(s);
    EXPECT_GT(CheckButtons(s, "gameplay"), 0u);
  }
}

TEST_F(UiScreensTest, TheSettingsAndTheQuitPromptFitOnEveryScreen) {
  Open("playable");
  Show(kScreens[3]);
  Tap(540, 960);
  world().FindObjectOfType<Setting>()->OnGearClick();
  Steps(30, kDt);  // the open clip has played
  // The gear and mute buttons, and the panel's sound, vibration and quit switches.
  for (const Screen& s : kScreens) {
    Show(s);
    EXPECT_EQ(CheckButtons(s, "settings"), 5u);
  }
  world().FindObjectOfType<QuitPrompt>(true)->Show();
  Steps(30, kDt);
  // The prompt's Stay, Leave and the dimmed backdrop (a tap outside stays) over those five.
  for (const Screen& s : kScreens) {
    Show(s);
    EXPECT_EQ(CheckButtons(s, "quit prompt"), 8u);
  }
}

TEST_F(UiScreensTest, WorldCardsStayInsideTheSafeAreaAndOffTheHudOnEveryScreen) {
  // The vehicle parked about the meadow, by the house and by the sawmill (the workshop is
  // built): every order panel and station counter that shows at all lies inside the screen
  // less its margin and off the HUD. A first start (only the workshop open) as well.
  for (bool built : {false, true}) {
    FreshWorld();
    engine::Store::SetCurrent(engine::KeyValueStore::OpenInMemory());
    if (built) {
      engine::Store::SetInt("workshop_isCompleted", 1);
      engine::Store::SetString("workshop_orderString",
                               R"({"parts":[{"resourceType":2,"resourceCount_default":8,)"
                               R"("currentResourceCount":0}],"isLevelUp":false})");
    }
    CheckWorldCards();
  }
}

void UiScreensTest::CheckWorldCards() {
  Open("playable");
  Show(kScreens[3]);
  Tap(540, 960);
  struct Spot {
    float x, z, heading;
  };
  const Spot spots[] = {{6, -2, 90},  {-14, -13, 0}, {-12, 6, 330}, {0, -8, 0},
                        {20, -6, 45}, {-16, 4, 0},   {-8, 18, 135}};
  engine::Transform& car = PlayerManager::instance->transform();
  size_t checked = 0;
  for (const Spot& spot : spots) {
    car.SetPosition({spot.x, car.position().y, spot.z});
    car.SetEulerAngles({0, spot.heading, 0});
    Steps(120, kDt);  // the camera catches up
    for (const Screen& s : kScreens) {
      Show(s);
      Steps(2, kDt);
      Layout(s);
      const engine::Camera* camera = engine::Camera::main();
      ASSERT_NE(camera, nullptr);
      std::vector<ScreenBox> hud;
      for (const HudArea* area : HudArea::Live())
        if (ScreenBox box; area->ScreenRect(box)) hud.push_back(box);
      ASSERT_GE(hud.size(), 4u) << "cash, mute, gear and level circle";
      for (KeepOnScreen* card : world().FindObjectsOfType<KeepOnScreen>()) {
        const auto* rect = card->GetComponent<engine::RectTransform>();
        ASSERT_NE(rect, nullptr);
        bool seen = false;
        const ScreenBox box = WorldRectOnScreen(*rect, *camera, seen);
        if (!seen || !box.Overlaps({0, 0, float(s.width), float(s.height)})) continue;
        ++checked;
        const float margin = card->marginMm / 25.4f * s.dpi - 1.0f;  // a pixel of rounding
        char where[160];
        std::snprintf(where, sizeof where, "%s/%s at spot (%.0f, %.0f) on %dx%d",
                      card->transform().parent()->gameObject().Name().c_str(),
                      card->gameObject().Name().c_str(), spot.x, spot.z, s.width, s.height);
        SCOPED_TRACE(where);
        EXPECT_GE(box.x0, margin);
        EXPECT_GE(box.y0, margin);
        EXPECT_LE(box.x1, s.width - margin);
        EXPECT_LE(box.y1, s.height - margin);
        for (const ScreenBox& h : hud)
          EXPECT_FALSE(box.Overlaps(h)) << "under the HUD element at " << h.x0 << ", " << h.y0;
      }
    }
  }
  EXPECT_GE(checked, 6u);
}

TEST_F(UiScreensTest, EverySitesNameBoardShowsWholeFromItsOrderPadOnEveryScreen) {
  // The vehicle on a site's order pad, facing the site, in the middle of the pad and to either
  // side: the name board on the site's yard lies wholly on the screen, upright or turned, and
  // faces the camera.
  for (const char* scene : {"playable", "level2", "level3"}) {
    FreshWorld();
    engine::Store::SetCurrent(engine::KeyValueStore::OpenInMemory());
    Open(scene);
    Show(kScreens[3]);
    Tap(540, 960);
    engine::Transform& car = PlayerManager::instance->transform();
    size_t checked = 0, covers = 0;
    for (OrderPlace* place : world().FindObjectsOfType<OrderPlace>(true)) {
      const engine::Transform* construction = place->transform().parent();
      const engine::Transform* board = construction ? construction->Find("Sign/Board") : nullptr;
      if (board == nullptr) continue;  // a mission's place: no name board
      const auto* rect = board->gameObject().GetComponent<engine::RectTransform>();
      ASSERT_NE(rect, nullptr);
      const engine::Transform* panelObject = construction->Find("Panel");
      const auto* panel =
          panelObject ? panelObject->gameObject().GetComponent<engine::RectTransform>() : nullptr;
      // Shown as an unlock shows it, so its order panel opens on the pad.
      construction->parent()->gameObject().SetActive(true);
      const engine::Vector3 pad = place->transform().position();
      const engine::Vector3 site = construction->parent()->position();
      const float heading = glm::degrees(std::atan2(site.x - pad.x, site.z - pad.z));
      for (float side : {-0.6f, 0.0f, 0.6f}) {
        car.SetEulerAngles({0, heading, 0});
        car.SetPosition(pad + car.right() * side + engine::Vector3{0, car.position().y - pad.y, 0});
        Steps(120, kDt);  // the camera catches up
        for (const Screen& s : kScreens) {
          Show(s);
          Steps(2, kDt);
          const engine::Camera* camera = engine::Camera::main();
          ASSERT_NE(camera, nullptr);
          bool seen = false;
          const ScreenBox box = WorldRectOnScreen(*rect, *camera, seen);
          char where[160];
          std::snprintf(where, sizeof where, "%s: %s, %.1f m aside on the pad, on %dx%d", scene,
                        construction->parent()->gameObject().Name().c_str(), side, s.width,
                        s.height);
          SCOPED_TRACE(where);
          ++checked;
          EXPECT_TRUE(seen);
          EXPECT_GE(box.x0, 0.0f);
          EXPECT_GE(box.y0, 0.0f);
          EXPECT_LE(box.x1, float(s.width));
          EXPECT_LE(box.y1, float(s.height));
          // Facing the camera, not lying edge-on below it: a third as tall as wide when seen
          // square, less from above.
          EXPECT_GT(box.y1 - box.y0, 0.15f * (box.x1 - box.x0)) << "the board is seen edge-on";
          // The site's own order panel, open over the pad, leaves the board uncovered.
          if (panel && panel->gameObject().activeInHierarchy()) {
            ++covers;
            bool panelSeen = false;
            const ScreenBox cover = WorldRectOnScreen(*panel, *camera, panelSeen);
            EXPECT_FALSE(panelSeen && cover.Overlaps(box))
                << "under the order panel: board " << box.x0 << ".." << box.x1 << ", panel "
                << cover.x0 << ".." << cover.x1;
          }
        }
      }
    }
    EXPECT_GE(checked, 5u * 3u * std::size(kScreens)) << scene << ": every site was checked";
    EXPECT_EQ(covers, checked) << scene << ": every site's panel was open";
  }
}

TEST_F(UiScreensTest, TheWayInFitsOnEveryScreen) {
  for (const char* scene : {"startup", "loading"}) {
    FreshWorld();
    Open(scene);
    // Nothing to press on the way in (the level's start screen takes the first tap): the
    // texts are what must fit.
    for (const Screen& s : kScreens) {
      Show(s);
      EXPECT_EQ(CheckButtons(s, scene), 0u);
    }
  }
}

TEST_F(UiScreensTest, TurningThePhoneLaysTheUiOutAgainAtOnce) {
  Open("playable");
  Show({1080, 1920, 420});
  Layout({1080, 1920, 420});
  const std::vector<PressableButton> portrait = PressableButtons(ui->tree());
  input->SetScreenSize(1920, 1080);
  Step(kDt);  // the frame's own layout pass (the system's BeginFrame) sees the turned screen
  const std::vector<PressableButton> landscape = PressableButtons(ui->tree());
  ASSERT_EQ(portrait.size(), landscape.size());
  ASSERT_FALSE(portrait.empty());
  bool relaid = false;
  for (size_t i = 0; i < portrait.size(); ++i) {
    const PressableButton &a = portrait[i], &b = landscape[i];
    relaid = relaid || a.x != b.x || a.y != b.y || a.width != b.width || a.height != b.height;
    EXPECT_LE(b.x + b.width, 1920.5f) << b.name;
    EXPECT_LE(b.y + b.height, 1080.5f) << b.name;
  }
  EXPECT_TRUE(relaid) << "laid out for the turned screen in the first frame";
}

}  // namespace
