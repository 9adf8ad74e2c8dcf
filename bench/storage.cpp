// Cost of the store's per-change writes: one integer write to a file-backed store (WAL,
// synchronous=NORMAL), the figure that per-change writes rely on to fit in a frame. Each write is
// a committed transaction. The wall time includes any checkpoint that runs inside the write;
// the CPU time does not count time spent waiting for the disk.
//
// BM_StoreWriteTailDuringLevel plays the level headless with the autopilot on a real save file
// and times every commit the game makes (a write outside a group, or a whole group), beside
// the same SQL on a bare SQLite connection with its default automatic checkpoint and a plain
// 4 KiB file write, in the same run: p50 / p99 / max in microseconds.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/autopilot/autopilot.h"
#include "engine/input/input_system.h"
#include "engine/log/log.h"
#include "engine/math/random.h"
#include "engine/scene/scene_manager.h"
#include "engine/storage/analytics.h"
#include "engine/storage/json_util.h"
#include "engine/storage/key_value_store.h"
#include "engine/storage/sqlite_backend.h"
#include "engine/ui/ui_system.h"
#include "game/items/game_layers.h"

namespace {

// A save file in a fresh temp folder, removed afterwards.
class TempStore {
 public:
  TempStore() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "bh-bench-storage-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) dir_ = pattern;
    store_ = engine::KeyValueStore::OpenFile(dir_ / "save.db");
  }
  ~TempStore() {
    store_.reset();
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  engine::KeyValueStore& operator*() { return *store_; }
  const std::filesystem::path& dir() const { return dir_; }

 private:
  std::filesystem::path dir_;
  std::unique_ptr<engine::KeyValueStore> store_;
};

void BM_StoreSetIntFile(benchmark::State& state) {
  TempStore store;
  if ((*store).IsInMemory()) state.SkipWithError("no file store");
  int32_t i = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize((*store).SetInt("LN", ++i));
}
BENCHMARK(BM_StoreSetIntFile);

// A stored inventory after each change: write the map's JSON, then store the text. The count
// changes every time (SQLite skips writing a value identical to the stored one).
void BM_StoreSetIntMapFile(benchmark::State& state) {
  TempStore store;
  engine::IntMap map = {{"brick", 3}, {"stone", 0}, {"log", 12}, {"woodPlank", 4}, {"cash", 120}};
  for (auto _ : state) {
    ++map.back().second;
    benchmark::DoNotOptimize((*store).SetString("playerInventory", engine::WriteIntMap(map)));
  }
}
BENCHMARK(BM_StoreSetIntMapFile);

void BM_StoreGetIntFile(benchmark::State& state) {
  TempStore store;
  (*store).SetInt("LN", 3);
  for (auto _ : state)
    benchmark::DoNotOptimize((*store).GetInt("LN", 1));
}
BENCHMARK(BM_StoreGetIntFile);

void BM_StoreSetIntMemory(benchmark::State& state) {
  auto store = engine::KeyValueStore::OpenInMemory();
  int32_t i = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(store->SetInt("LN", ++i));
}
BENCHMARK(BM_StoreSetIntMemory);

using Clock = std::chrono::steady_clock;

double Micros(Clock::duration d) {
  return std::chrono::duration<double, std::micro>(d).count();
}

// A bare SQLite connection as a save would open it: WAL, synchronous=NORMAL, the same table,
// SQLite's own automatic checkpoint every 1000 pages.
class BareSqlite {
 public:
  explicit BareSqlite(const std::filesystem::path& path) {
    sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    sqlite3_exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr,
                 nullptr);
    sqlite3_exec(db_,
                 "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, value) "
                 "WITHOUT ROWID",
                 nullptr, nullptr, nullptr);
    sqlite3_prepare_v2(db_,
                       "INSERT INTO kv(key, value) VALUES(?1, ?2) "
                       "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                       -1, &set_, nullptr);
    // SQLite's own automatic checkpoint, as its default WAL hook runs it, marked when it runs.
    sqlite3_wal_hook(
        db_,
        [](void* self, sqlite3* db, const char* name, int frames) {
          if (frames >= 1000) {
            sqlite3_wal_checkpoint(db, name);
            static_cast<BareSqlite*>(self)->checkpointed = true;
          }
          return SQLITE_OK;
        },
        this);
  }
  bool checkpointed = false;  // the last commit carried a checkpoint
  ~BareSqlite() {
    sqlite3_finalize(set_);
    sqlite3_close(db_);
  }
  void Exec(const char* sql) { sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }
  void Set(std::string_view key, std::string_view value) {
    sqlite3_bind_text(set_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_text(set_, 2, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
    sqlite3_step(set_);
    sqlite3_reset(set_);
  }

 private:
  sqlite3* db_ = nullptr;
  sqlite3_stmt* set_ = nullptr;
};

// Passes every call to the game's back end and times each commit the game makes: a write
// outside a transaction, or a transaction's calls from its begin to its commit. Right after
// each, the same SQL runs on the bare connection, timed the same way.
class TimedBackend final : public engine::StoreBackend {
 public:
  TimedBackend(std::unique_ptr<engine::StoreBackend> inner, BareSqlite& bare)
      : inner_(std::move(inner)), bare_(bare) {}

  std::vector<double> game, bareTimes;  // microseconds per commit
  std::vector<double> bareCheckpoints;  // the bare commits that carried a checkpoint
  std::vector<double> floor;            // a 4 KiB pwrite to a plain file, at the same moments
  int floorFd = -1;

  Code Read(std::string_view k, Held* h, std::string* s) override { return inner_->Read(k, h, s); }
  Code WriteInt(std::string_view k, int64_t v) override {
    return Timed([&] { return inner_->WriteInt(k, v); }, k, std::to_string(v));
  }
  Code WriteText(std::string_view k, std::string_view v) override {
    return Timed([&] { return inner_->WriteText(k, v); }, k, v);
  }
  Code Erase(std::string_view k) override { return inner_->Erase(k); }
  Code EraseAll() override { return inner_->EraseAll(); }
  Code List(std::vector<std::pair<std::string, std::string>>* out) override {
    return inner_->List(out);
  }
  Code Begin() override {
    const Clock::time_point start = Clock::now();
    const Code rc = inner_->Begin();
    groupTime_ = Clock::now() - start;
    inGroup_ = true;
    pending_.clear();
    return rc;
  }
  Code Commit() override {
    const Clock::time_point start = Clock::now();
    const Code rc = inner_->Commit();
    groupTime_ += Clock::now() - start;
    inGroup_ = false;
    game.push_back(Micros(groupTime_));
    const Clock::time_point bareStart = Clock::now();
    bare_.Exec("BEGIN");
    for (const auto& [key, value] : pending_)
      bare_.Set(key, value);
    bare_.Exec("COMMIT");
    NoteBare(Clock::now() - bareStart);
    return rc;
  }
  void Rollback() override {
    inGroup_ = false;
    inner_->Rollback();
  }
  Code Checkpoint() override { return inner_->Checkpoint(); }
  std::string Describe(Code code) override { return inner_->Describe(code); }
  std::string CodeName(Code code) override { return inner_->CodeName(code); }

 private:
  template <class Op>
  Code Timed(Op&& op, std::string_view key, std::string_view value) {
    const Clock::time_point start = Clock::now();
    const Code rc = op();
    const Clock::duration took = Clock::now() - start;
    if (inGroup_) {
      groupTime_ += took;
      pending_.emplace_back(std::string(key), std::string(value));
      return rc;
    }
    game.push_back(Micros(took));
    const Clock::time_point bareStart = Clock::now();
    bare_.Set(key, value);
    NoteBare(Clock::now() - bareStart);
    return rc;
  }
  void NoteBare(Clock::duration took) {
    (bare_.checkpointed ? bareCheckpoints : bareTimes).push_back(Micros(took));
    bare_.checkpointed = false;
    static const std::string page(4096, 'x');
    const Clock::time_point start = Clock::now();
    if (pwrite(floorFd, page.data(), page.size(), 0) < 0) return;
    floor.push_back(Micros(Clock::now() - start));
  }

  std::unique_ptr<engine::StoreBackend> inner_;
  BareSqlite& bare_;
  bool inGroup_ = false;
  Clock::duration groupTime_{};
  std::vector<std::pair<std::string, std::string>> pending_;
};

double Percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())))];
}

// Plays the level `state.range(0)` times on one save file (wiped between the games, so the
// journal goes on growing and the checkpoints come as in a long game), until every site is
// complete or 1500 simulated seconds have passed, timing every commit.
void BM_StoreWriteTailDuringLevel(benchmark::State& state) {
  engine::log::SetConsoleLevel(engine::LogLevel::Warning);  // the game's progress lines
  std::vector<double> game, bare, bareCheckpoints, floor;
  for (auto _ : state) {
    TempStore folder;  // only for its temp folder
    const auto path = folder.dir() / "level.db";
    BareSqlite bareDb(folder.dir() / "bare.db");
    engine::SqliteBackend::Opened opened = engine::SqliteBackend::OpenFile(path, false);
    if (!opened.backend) {
      state.SkipWithError("no file store");
      return;
    }
    auto timed = std::make_unique<TimedBackend>(std::move(opened.backend), bareDb);
    TimedBackend* times = timed.get();
    times->floorFd = open((folder.dir() / "floor.bin").c_str(), O_CREAT | O_WRONLY, 0644);
    engine::Store::SetCurrent(engine::KeyValueStore::WithBackend(std::move(timed), path, false));
    engine::Analytics::SetCurrent(engine::Analytics::InMemory());
    for (int round = 0; round < state.range(0); ++round) {
      engine::Store::DeleteAll();
      engine::Random::InitState(7 + static_cast<uint64_t>(round));
      engine::World world;
      if (!GameLayers::Load(world)) state.SkipWithError("no layers");
      engine::InputSystem::Install(world).SetScreenSize(720, 1280);
      engine::UISystem::Install(world);
      if (!engine::SceneManager::Of(world).LoadNow("playable").ok) {
        state.SkipWithError("no playable scene");
        return;
      }
      Autopilot& pilot = Autopilot::Install(world);
      for (int frame = 1; frame <= 1500 * 60; ++frame) {
        world.Step(1.0f / 60.0f);
        if (frame % 60 == 0 && pilot.AllSitesComplete()) break;
      }
      world.SendApplicationQuit();
    }
    game = times->game;
    bare = times->bareTimes;
    bareCheckpoints = times->bareCheckpoints;
    floor = times->floor;
    close(times->floorFd);
    engine::Store::SetCurrent(nullptr);
    engine::Analytics::SetCurrent(nullptr);
  }
  auto over1ms = [](const std::vector<double>& v) {
    return static_cast<double>(
        std::count_if(v.begin(), v.end(), [](double us) { return us > 1000; }));
  };
  state.counters["commits"] = static_cast<double>(game.size());
  state.counters["game_p50_us"] = Percentile(game, 0.50);
  state.counters["game_p99_us"] = Percentile(game, 0.99);
  state.counters["game_max_us"] = Percentile(game, 1.0);
  state.counters["game_over_1ms"] = over1ms(game);
  // Bare commits without a checkpoint, and the ones that carried one.
  state.counters["bare_p50_us"] = Percentile(bare, 0.50);
  state.counters["bare_p99_us"] = Percentile(bare, 0.99);
  state.counters["bare_max_us"] = Percentile(bare, 1.0);
  state.counters["bare_over_1ms"] = over1ms(bare);
  state.counters["bare_ckpt_n"] = static_cast<double>(bareCheckpoints.size());
  state.counters["bare_ckpt_min_us"] = Percentile(bareCheckpoints, 0.0);
  state.counters["bare_ckpt_max_us"] = Percentile(bareCheckpoints, 1.0);
  // What the file system alone gives a 4 KiB write on this machine, at the same moments.
  state.counters["floor_p99_us"] = Percentile(floor, 0.99);
  state.counters["floor_max_us"] = Percentile(floor, 1.0);
  state.counters["floor_over_1ms"] = over1ms(floor);
}
BENCHMARK(BM_StoreWriteTailDuringLevel)->Arg(4)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
