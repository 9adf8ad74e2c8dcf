#pragma once
// The end-to-end level fixture: a level loaded the way the game starts it, on a real save file,
// played by the autopilot to a condition, started again on the same file, or killed.
//
//   class MyTest : public testkit::SaveFileTest {};        // a save file in a fresh folder
//   TEST_F(MyTest, ...) {
//     testkit::Level level;                               // seed 7, 720x1280, "playable"
//     Autopilot& pilot = level.Pilot();                   // level.progress gets its lines
//     ASSERT_TRUE(level.RunUntil(120, [&] { return level.Complete("WorkshopSite"); }));
//     OpenSave();                                         // a new start of the process
//     testkit::Level again;
//   }
//
// Options: LevelOptions{.seed = 5, .scene = "startup", .audio = true} (no seed: the random
// state goes on from the last start; audio: a silent device and the audio system installed
// before the scene loads, the record of plays cleared);
// RunUntil(s, done, 1) checks `done` every frame; Abandon() ends a start without
// OnApplicationQuit, as a killed process does.
//
// Objects are found by name or by path as scene files write references
// ("Sites/WorkshopSite"), shown or not. Header only: it needs the game and app libraries that
// only the e2e and app test programs link (bh_levelkit).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/autopilot/autopilot.h"
#include "engine/audio/audio_device.h"
#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/log/log.h"
#include "engine/math/random.h"
#include "engine/scene/scene_manager.h"
#include "engine/storage/analytics.h"
#include "engine/storage/key_value_store.h"
#include "engine/ui/ui_system.h"
#include "game/items/game_layers.h"
#include "game/orders/order_completion.h"
#include "game/orders/order_info.h"
#include "game/orders/order_manager.h"
#include "tests/engine/storage/temp_dir.h"

namespace testkit {

inline constexpr float kLevelDt = 1.0f / 60.0f;
inline constexpr int kLevelFramesPerSecond = 60;

/// How a start is made.
struct LevelOptions {
  std::optional<uint64_t> seed = 7;  // none: the process's random state goes on
  std::string scene = "playable";
  int width = 720;
  int height = 1280;
  bool audio = false;  // a silent device and the audio system, before the scene loads
};

/// One start of the game: a scene in a fresh World on the current save store.
class Level {
 public:
  explicit Level(uint64_t seed = 7, const std::string& scene = "playable", int width = 720,
                 int height = 1280)
      : Level(LevelOptions{.seed = seed, .scene = scene, .width = width, .height = height}) {}
  explicit Level(const LevelOptions& options) {
    if (options.audio) {
      audio_.emplace(engine::AudioDeviceSettings{.output = engine::AudioOutput::None});
      engine::AudioPlays::Clear();
    }
    if (options.seed) engine::Random::InitState(*options.seed);
    EXPECT_TRUE(GameLayers::Load(world));
    input = &engine::InputSystem::Install(world);
    input->SetScreenSize(options.width, options.height);
    engine::UISystem::Install(world);
    if (options.audio) engine::AudioSystem::Install(world);  // sounds end on the device's clock
    loaded = engine::SceneManager::Of(world).LoadNow(options.scene).ok;
  }
  ~Level() { Quit(); }
  /// Ends the game as the app does (OnApplicationQuit), once.
  void Quit() {
    if (quit_) return;
    quit_ = true;
    world.SendApplicationQuit();
  }
  /// Ends it without OnApplicationQuit, as a killed process does: only what play stored stays.
  void Abandon() { quit_ = true; }
  Level(const Level&) = delete;
  Level& operator=(const Level&) = delete;

  /// The autopilot, its progress lines kept in `progress`.
  Autopilot& Pilot() {
    Autopilot& pilot = Autopilot::Install(world);
    pilot.onProgress = [this](const std::string& line) { progress.push_back(line); };
    return pilot;
  }

  /// Steps until `done` holds (checked every `checkEvery` frames, a simulated second unless
  /// told) or `seconds` have passed.
  bool RunUntil(double seconds, const std::function<bool()>& done,
                int checkEvery = kLevelFramesPerSecond) {
    for (int frame = 1; frame <= seconds * kLevelFramesPerSecond; ++frame) {
      world.Step(kLevelDt);
      if (frame % checkEvery == 0 && done()) return true;
    }
    return done();
  }
  void Run(double seconds) {
    RunUntil(seconds, [] { return false; });
  }

  /// The object of that name, or at that path, shown or not.
  engine::GameObject* Named(const std::string& nameOrPath) const {
    return world.Find(nameOrPath, true);
  }
  bool Shown(const std::string& nameOrPath) const {
    engine::GameObject* go = Named(nameOrPath);
    return go && go->activeInHierarchy();
  }
  OrderManager* Order(const std::string& saveKey) const {
    for (OrderManager* m : world.FindObjectsOfType<OrderManager>(true))
      if (m->saveKey == saveKey) return m;
    return nullptr;
  }
  OrderCompletion* Site(const std::string& nameOrPath) const {
    engine::GameObject* site = Named(nameOrPath);
    return site ? site->GetComponentInChildren<OrderCompletion>(true) : nullptr;
  }
  bool Complete(const std::string& nameOrPath) const {
    OrderCompletion* site = Site(nameOrPath);
    return site && site->isCompleted();
  }
  /// Everything the manager's current order still misses.
  static int Missing(const OrderManager& m) {
    int n = 0;
    if (const OrderInfo* info = m.CurrentOrderInfo())
      for (const OrderInfoPart& part : info->orderList)
        n += part.currentResourceCount;
    return n;
  }
  /// The progress lines, one per line, for failure messages.
  std::string ProgressText() const {
    std::string text;
    for (const std::string& line : progress)
      text += line + "\n";
    return text;
  }

 private:
  // Before the world, so the device outlives the world that plays on it.
  std::optional<engine::AudioDevice> audio_;

 public:
  engine::World world;
  engine::InputSystem* input = nullptr;
  bool loaded = false;
  std::vector<std::string> progress;

 private:
  bool quit_ = false;
};

/// A save file in a fresh folder as the current store, in-memory analytics, the log captured.
class SaveFileTest : public ::testing::Test {
 protected:
  SaveFileTest() {
    engine::Analytics::SetCurrent(engine::Analytics::InMemory());
    OpenSave();
  }
  ~SaveFileTest() override {
    engine::Store::SetCurrent(nullptr);
    engine::Analytics::SetCurrent(nullptr);
  }
  /// Opens the save file again, as a new start of the process does (closing it first).
  void OpenSave() {
    engine::Store::SetCurrent(nullptr);
    engine::Store::SetCurrent(engine::KeyValueStore::OpenFile(SavePath()));
    ASSERT_FALSE(engine::Store::Current().IsInMemory());
  }
  std::filesystem::path SavePath() const { return dir_ / "save.db"; }
  /// Fails on every error line in the captured log.
  void ExpectNoErrors() const {
    for (const engine::LogLine& line : log_.Lines())
      EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
  }
  /// Whether a captured log line contains `text`.
  bool Logged(const std::string& text) const {
    for (const std::string& line : log_.Texts())
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

  engine::testing::TempDir dir_;
  engine::LogCapture log_;
};

/// A child process that plays on the save file and is killed (SIGKILL) by the parent.
/// `play(report, hold)` runs in the child on its own store and analytics: `report(value)` sends
/// a number to the parent, `hold()` waits for ever (nothing is ever sent back), so a kill lands
/// between two frames; if it returns the child ends with _exit. The parent reads the reports
/// with Next() and ends the child with Kill().
class KilledChild {
 public:
  using Report = std::function<bool(int32_t)>;
  using Hold = std::function<void()>;

  KilledChild(const std::filesystem::path& save,
              const std::function<void(const Report&, const Hold&)>& play) {
    engine::Store::SetCurrent(nullptr);
    if (pipe(fds_) != 0 || pipe(hold_) != 0) {
      ADD_FAILURE() << "pipe failed";
      return;
    }
    pid_ = fork();
    if (pid_ < 0) {
      ADD_FAILURE() << "fork failed";
      return;
    }
    if (pid_ == 0) {
      close(fds_[0]);
      close(hold_[1]);
      engine::Store::SetCurrent(engine::KeyValueStore::OpenFile(save));
      engine::Analytics::SetCurrent(engine::Analytics::InMemory());
      const int out = fds_[1], in = hold_[0];
      play([out](int32_t value) { return write(out, &value, sizeof value) == sizeof value; },
           [in] {
             char byte;
             while (read(in, &byte, 1) < 0 && errno == EINTR) {
             }
           });
      _exit(5);
    }
    close(fds_[1]);
    close(hold_[0]);
  }
  ~KilledChild() {
    if (fds_[0] >= 0) close(fds_[0]);
    if (hold_[1] >= 0) close(hold_[1]);
  }

  /// The next report; false when the child ended.
  bool Next(int32_t* out) const {
    char* dst = reinterpret_cast<char*>(out);
    size_t got = 0;
    while (got < sizeof *out) {
      const ssize_t n = read(fds_[0], dst + got, sizeof *out - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      got += static_cast<size_t>(n);
    }
    return true;
  }

  /// Kills the child and reads what it reported before; the last report, or `last`.
  int32_t Kill(int32_t last) {
    EXPECT_EQ(kill(pid_, SIGKILL), 0);
    int32_t value = last;
    while (Next(&value))
      last = value;
    int status = 0;
    EXPECT_EQ(waitpid(pid_, &status, 0), pid_);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    return last;
  }

 private:
  int fds_[2] = {-1, -1};
  int hold_[2] = {-1, -1};
  pid_t pid_ = -1;
};

}  // namespace testkit
