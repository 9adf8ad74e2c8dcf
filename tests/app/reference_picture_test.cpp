// The playable scene draws the pictures kept in tests/app/reference, within a tolerance for the
// software renderer's rounding on other processors: the forest's edge from a first start at a
// small size (trees and logs drawn instanced, shadows, the HUD's text and icons), and a few
// moments of play in portrait 720x1280 and landscape 1280x720, each from a save prepared as
// play leaves it and a short input script. A picture that changed on purpose is kept as the new
// reference with BH_UPDATE_REFERENCE=1 (the comparison then runs against it).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/options.h"
#include "app/runner.h"
#include "engine/assets/asset_store.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/render/image.h"
#include "engine/storage/key_value_store.h"
#include "game/orders/order_info.h"
#include "game/orders/simple_order.h"
#include "tests/support/drawn_run.h"

namespace {

namespace fs = std::filesystem;

// A pixel differs when a channel is off by more than this; a few may (edges of moving objects
// rounded one way or the other), a missing shadow, model or line of text is many more.
constexpr int kChannelTolerance = 16;
constexpr double kMostDiffering = 0.002;

std::string TempFile(const std::string& name) {
  return testkit::ProcessTempFile("reference_" + name);
}

fs::path CheckoutRoot() {
  const char* assets = std::getenv("BH_ASSETS");
  return assets ? fs::path(assets).parent_path() : fs::current_path();
}

/// Draws the run `o` (its screenshot is the last frame); nullopt when it fails. A drawn run
/// fails on any error line in its log.
std::optional<engine::PixelImage> Draw(const AppOptions& o) {
  engine::LogCapture log;
  if (RunGame(o) != 0) return std::nullopt;
  testkit::ExpectNoErrorLines(log);
  return engine::LoadImageFile(o.screenshot);
}

/// The picture at `drawnPath` matches the one kept under `name` in tests/app/reference.
void ExpectLooksAsKept(const engine::PixelImage& drawn, const std::string& drawnPath,
                       const std::string& name) {
  const fs::path reference = CheckoutRoot() / "tests/app/reference" / name;
  // Keeping a new reference still runs the comparison below, against the picture just kept.
  if (std::getenv("BH_UPDATE_REFERENCE"))
    fs::copy_file(drawnPath, reference, fs::copy_options::overwrite_existing);
  const std::optional<engine::PixelImage> kept = engine::LoadImageFile(reference.string());
  ASSERT_TRUE(kept) << "no reference picture at " << reference;
  ASSERT_EQ(drawn.width, kept->width);
  ASSERT_EQ(drawn.height, kept->height);

  engine::PixelImage diff(drawn.width, drawn.height, {0, 0, 0, 255});
  int differing = 0;
  for (int y = 0; y < drawn.height; ++y) {
    for (int x = 0; x < drawn.width; ++x) {
      const engine::Rgba8 a = drawn.AtFromBottom(x, y), b = kept->AtFromBottom(x, y);
      const int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
      if (d <= kChannelTolerance) continue;
      ++differing;
      diff.Set(x, diff.height - 1 - y, {255, 0, 255, 255});
    }
  }
  const std::string diffPath = TempFile(name + ".diff.png");
  if (differing > 0) engine::SavePng(diff, diffPath);
  EXPECT_LE(differing, kMostDiffering * drawn.width * drawn.height)
      << differing << " pixels differ; drawn: " << drawnPath << ", where: " << diffPath;
}

AppOptions PlayableRun(int width, int height, const std::string& tag) {
  AppOptions o;
  o.api = engine::GraphicsApi::Gl33;
  o.scene = "playable";
  o.width = width;
  o.height = height;
  o.seed = 3;
  o.inputFile = TempFile(tag + "_input.txt");
  o.savePath = TempFile(tag + "_save.db");
  o.screenshot = TempFile(tag + "_drawn.png");
  for (const char* suffix : {"", "-wal", "-shm"})
    fs::remove(o.savePath + suffix);
  return o;
}

TEST(ReferencePicture, ThePlayableSceneLooksAsKept) {
  AppOptions o = PlayableRun(360, 640, "forest");
  // Tap the start panel away, then the drags that take the vehicle north-west to the trees.
  std::ofstream(o.inputFile) << "screen 360 640\nframes 10\ndown 180 320\nup\nframes 20\n"
                                "down 180 320\nframes 150 move 150 360\nup\n"
                                "down 180 320\nframes 40 move 154 304\nup\n"
                                "down 180 320\nframes 24 move 171 332\nup\nframes 90\n";
  o.frames = 342;
  const std::optional<engine::PixelImage> drawn = Draw(o);
  ASSERT_TRUE(drawn) << "the scene draws offscreen";
  ExpectLooksAsKept(*drawn, o.screenshot, "playable_forest_360x640.png");
}

// --- Moments of play in both orientations

/// The level description of the playable scene (assets/levels/playable.json).
nlohmann::json LevelDescription() {
  return nlohmann::json::parse(std::ifstream(CheckoutRoot() / "assets/levels/playable.json"),
                               nullptr, false);
}

/// The stored order of the site with save key `site`, `left` items still wanted of each of
/// its parts (none past the list), as the site stores it.
std::string StoredOrder(const std::string& site, const std::vector<int32_t>& left) {
  engine::World world;  // the order asset loads into a world of its own
  const OrderInfo* order = engine::Assets::Load<OrderInfo>("data/sites/orders/" + site);
  if (order == nullptr) {
    ADD_FAILURE() << "no order asset for " << site;
    return {};
  }
  SimpleOrder stored(*order);
  for (size_t i = 0; i < stored.parts.size(); ++i)
    stored.parts[i].currentResourceCount = i < left.size() ? left[i] : 0;
  return stored.ToJson();
}

/// Values a save holds before the run, as the game stores them.
using Stored = std::vector<std::pair<std::string, std::variant<int32_t, std::string>>>;

/// A site finished: its flag and its order with nothing left.
void Finished(const std::string& site, Stored& into) {
  into.push_back({site + "_isCompleted", 1});
  into.push_back({site + "_orderString", StoredOrder(site, {})});
}

/// Every step of the tutorial played, as the game stores it once the first site is finished
/// (each step's flag is named after its object under the scene's "Tutorial").
void TutorialDone(Stored& into) {
  const nlohmann::json scene = nlohmann::json::parse(
      std::ifstream(CheckoutRoot() / "assets/scenes/playable.json"), nullptr, false);
  int steps = 0;
  if (scene.is_object())
    for (const auto& object : scene["objects"])
      if (object.value("name", "") == "Tutorial")
        for (const auto& step : object.value("children", nlohmann::json::array())) {
          into.push_back({step.value("name", ""), 1});
          ++steps;
        }
  EXPECT_GT(steps, 0) << "the scene's tutorial steps read";
}

/// Every site and the market's mission of the level finished.
Stored LevelDone() {
  Stored out;
  TutorialDone(out);
  const nlohmann::json level = LevelDescription();
  EXPECT_TRUE(level.is_object()) << "the level description reads";
  if (!level.is_object()) return out;
  for (const auto& site : level["sites"])
    Finished(site["saveKey"].get<std::string>(), out);
  for (const auto& key : level["marketKeys"])
    out.push_back({key.get<std::string>() + "_isCompleted", 1});
  return out;
}

/// A finger's script on a screen of w x h pixels, from the centre.
class Script {
 public:
  Script(int w, int h) : w_(w), h_(h) { text_ = fmt::format("screen {0} {1}\n", w, h); }
  /// Taps the start panel away.
  Script& Start() {
    return Line("frames 10").Line(fmt::format("down {0} {1}", w_ / 2, h_ / 2)).Line("up");
  }
  /// Holds a drag from the centre towards (east, north) for `frames`, then lets go.
  Script& Drive(float east, float north, int frames, float reach) {
    const float length = std::sqrt(east * east + north * north);
    Line(fmt::format("down {0} {1}", w_ / 2, h_ / 2));
    Line(fmt::format("frames {0} move {1:.0f} {2:.0f}", frames, w_ / 2 + east / length * reach,
                     h_ / 2 + north / length * reach));
    return Line("up");
  }
  Script& Wait(int frames) { return Line(fmt::format("frames {0}", frames)); }
  Script& Line(const std::string& line) {
    text_ += line + "\n";
    const int n = line.rfind("frames ", 0) == 0 ? std::atoi(line.c_str() + 7) : 1;
    frames_ += n;
    return *this;
  }
  const std::string& text() const { return text_; }
  int frames() const { return frames_; }

 private:
  int w_, h_;
  int frames_ = 0;
  std::string text_;
};

struct Moment {
  const char* name;
  Stored (*stored)();
  void (*play)(Script&);
};

const Moment kMoments[] = {
    // The start panel over the first view of the meadow.
    {"start", [] { return Stored{}; }, [](Script& s) { s.Wait(30); }},
    // Four logs on the pile (as a start restores them), driving into the forest.
    {"forest",
     [] {
       return Stored{{"PlayerInventory", std::string(R"({"log":4})")}};
     },
     [](Script& s) { s.Start().Wait(20).Drive(-18.0f, 24.6f, 150, 100).Wait(30); }},
    // The house half built, its order panel open over the vehicle on its pad, its sign whole.
    {"site",
     [] {
       Stored s;
       Finished("workshop", s);
       TutorialDone(s);
       s.push_back({"house_orderString", StoredOrder("house", {5, 3})});
       return s;
     },
     [](Script& s) { s.Start().Wait(20).Drive(-14.0f, -4.0f, 84, 60).Wait(90); }},
    // The level-complete panel over the view of the finished town.
    {"complete", LevelDone, [](Script& s) { s.Start().Wait(240); }},
};

struct Screen {
  const char* name;
  int width, height;
};
const Screen kScreens[] = {{"portrait", 720, 1280}, {"landscape", 1280, 720}};

void PrintTo(const Moment& m, std::ostream* os) {
  *os << m.name;
}
void PrintTo(const Screen& s, std::ostream* os) {
  *os << s.width << "x" << s.height;
}

class ReferenceMoment : public ::testing::TestWithParam<std::tuple<Moment, Screen>> {};

TEST_P(ReferenceMoment, LooksAsKept) {
  const auto& [moment, screen] = GetParam();
  const std::string tag = fmt::format("{0}_{1}x{2}", moment.name, screen.width, screen.height);
  AppOptions o = PlayableRun(screen.width, screen.height, tag);
  {
    auto save = engine::KeyValueStore::OpenFile(o.savePath);
    for (const auto& [key, value] : moment.stored()) {
      const int32_t* number = std::get_if<int32_t>(&value);
      ASSERT_TRUE(number ? save->SetInt(key, *number)
                         : save->SetString(key, std::get<std::string>(value)))
          << key;
    }
    ASSERT_TRUE(save->Checkpoint());
  }
  Script script(screen.width, screen.height);
  moment.play(script);
  std::ofstream(o.inputFile) << script.text();
  o.frames = script.frames() + 1;
  const std::optional<engine::PixelImage> drawn = Draw(o);
  ASSERT_TRUE(drawn) << "the scene draws offscreen";
  ExpectLooksAsKept(*drawn, o.screenshot, "playable_" + tag + ".png");
}

INSTANTIATE_TEST_SUITE_P(Moments, ReferenceMoment,
                         ::testing::Combine(::testing::ValuesIn(kMoments),
                                            ::testing::ValuesIn(kScreens)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  std::get<1>(info.param).name;
                         });

}  // namespace
