// Cost of one stored inventory save: five kinds written as compact JSON and stored as one text
// value in a file-backed store (WAL, synchronous=NORMAL), as InventoryStoringManager does at
// every change when saveOnInventoryChanges is set. A count changes before each save, since
// SQLite skips writing a value identical to the stored one.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/storage/key_value_store.h"
#include "game/lib/inventory/inventory.h"
#include "game/lib/inventory/inventory_storing_manager.h"

namespace {

using Korvale::Inventory::Inventory;
using Korvale::Inventory::InventoryStoringManager;

// The current store on a save file in a fresh temp folder, removed afterwards.
class TempCurrentStore {
 public:
  TempCurrentStore() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "bh-bench-inventory-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) dir_ = pattern;
    engine::Store::SetCurrent(engine::KeyValueStore::OpenFile(dir_ / "save.db"));
  }
  ~TempCurrentStore() {
    engine::Store::SetCurrent(nullptr);
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  bool ok() const { return !dir_.empty() && !engine::Store::Current().IsInMemory(); }

 private:
  std::filesystem::path dir_;
};

void BM_InventorySaveFiveKindsFile(benchmark::State& state) {
  engine::log::SetConsoleEnabled(false);
  TempCurrentStore store;
  if (!store.ok()) state.SkipWithError("no file store");
  engine::World world;
  engine::GameObject* go = world.CreateGameObject("player");
  go->SetActive(false);
  auto* inventory = go->AddComponent<Inventory>();
  auto* storing = go->AddComponent<InventoryStoringManager>();
  storing->inventoryPrefsKey = "playerInventory";
  go->SetActive(true);
  for (const char* kind : {"brick", "stone", "log", "woodPlank", "cash"})
    inventory->Add(kind, 10);

  for (auto _ : state) {
    inventory->Add("cash", 1);
    storing->SaveValue();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InventorySaveFiveKindsFile);

}  // namespace
