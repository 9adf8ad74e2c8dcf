// Cost of the store's per-change writes: one integer write to a file-backed store (WAL,
// synchronous=NORMAL), the figure that per-change writes rely on to fit in a frame. Each write is a
// committed transaction; every 1000 commits SQLite's automatic checkpoint adds two fsyncs,
// which the wall time includes and the CPU time does not.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/storage/json_util.h"
#include "engine/storage/key_value_store.h"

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

}  // namespace
