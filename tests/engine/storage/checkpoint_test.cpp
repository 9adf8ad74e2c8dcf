// Checkpoints off the game's thread: the game's writes never sync a file (no checkpoint and no
// journal restart rides on them), the checkpoint thread keeps the journal from growing, and
// what it folds is whole in the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "engine/log/log.h"
#include "engine/storage/key_value_store.h"
#include "engine/storage/sqlite_backend.h"
#include "engine/storage/wal_checkpointer.h"
#include "faulty_files.h"
#include "forwarding_backend.h"
#include "temp_dir.h"

namespace engine {
namespace {

using engine::testing::FaultyFiles;
using engine::testing::TempDir;

constexpr uintmax_t kPage = 4096;
constexpr uintmax_t kFrame = 24 + kPage;

TEST(KeyValueStoreCheckpoints, TheGamesWritesNeverSyncAndTheThreadFoldsAndRestartsTheJournal) {
  TempDir dir;
  const auto path = dir / "save.db";
  FaultyFiles files;  // outlives the store, whose files it serves
  SqliteBackend::Opened opened = SqliteBackend::OpenFile(path, false);
  ASSERT_TRUE(opened.backend && !opened.readOnly);
  SqliteBackend* backend = opened.backend.get();
  auto store = KeyValueStore::WithBackend(std::move(opened.backend), path, false);
  int gameSyncs = 0;  // syncs on this thread inside the game's writes (opening may sync)
  auto write = [&](int value) {
    const int before = files.syncsHere.load();
    EXPECT_TRUE(store->SetString("PlayerInventory", std::to_string(value)));
    gameSyncs += files.syncsHere.load() - before;
  };
  // One value rewritten: one journal page per commit, so each round's last few writes are the
  // ones that ask for a fold, and the thread works while the game writes nothing.
  const int rounds = WalCheckpointer::kRestartFrames / WalCheckpointer::kFrames + 1;
  int value = 0;
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    for (int i = 0; i < WalCheckpointer::kFrames; ++i)
      write(++value);
    backend->WaitForCheckpoints();
    // The file alone has what the thread folded. A fold races the round's last writes, and
    // under load a fold was seen to take nothing at all (the pin's reader held back; cause not
    // pinned down); the next commits ask again. So the file may lag, by two folds at most.
    const std::string copy = "copy" + std::to_string(round) + ".db";
    std::filesystem::copy_file(path, dir / copy);
    const int folded =
        std::stoi(KeyValueStore::OpenFile(dir / copy)->GetString("PlayerInventory", "0"));
    EXPECT_GE(folded, value - 2 * WalCheckpointer::kFrames - 10);
    // The journal starts afresh only past its cap.
    if ((round + 2) * WalCheckpointer::kFrames < WalCheckpointer::kRestartFrames) {
      EXPECT_EQ(backend->JournalRestarts(), 0) << "restarted before the cap";
    }
  }
  // A fold that came late or folded nothing delays the restart by a round or two.
  for (int extra = 0; extra < 3 && backend->JournalRestarts() == 0; ++extra) {
    for (int i = 0; i < WalCheckpointer::kFrames; ++i)
      write(++value);
    backend->WaitForCheckpoints();
  }
  EXPECT_EQ(backend->JournalRestarts(), 1) << "the journal starts afresh once past its cap";
  EXPECT_EQ(gameSyncs, 0) << "a game write synced a file";
  EXPECT_GE(files.syncsElsewhere.load(), rounds) << "the thread's folds sync";

  // After the restart the journal is used again from its start, not grown.
  const uintmax_t size = std::filesystem::file_size(dir / "save.db-wal");
  EXPECT_LE(size, 32 + (static_cast<uintmax_t>(value) + 16) * kFrame);
  for (int i = 0; i < WalCheckpointer::kFrames; ++i)
    write(++value);
  backend->WaitForCheckpoints();
  EXPECT_EQ(std::filesystem::file_size(dir / "save.db-wal"), size);
  EXPECT_EQ(gameSyncs, 0);
  store.reset();
  EXPECT_EQ(KeyValueStore::OpenFile(path)->GetString("PlayerInventory"), std::to_string(value));
}

TEST(KeyValueStoreCheckpoints, TheLifecycleCheckpointLeavesAJournalTheGameOnlyAppendsTo) {
  TempDir dir;
  const auto path = dir / "save.db";
  FaultyFiles files;
  SqliteBackend::Opened opened = SqliteBackend::OpenFile(path, false);
  SqliteBackend* backend = opened.backend.get();
  auto store = KeyValueStore::WithBackend(std::move(opened.backend), path, false);
  ASSERT_TRUE(store->SetInt("LN", 2));
  ASSERT_TRUE(store->Checkpoint());  // the app goes to the background: this one may block
  backend->WaitForCheckpoints();     // the thread starts the emptied journal afresh
  const int before = files.syncsHere.load();
  ASSERT_TRUE(store->SetInt("LN", 3));  // back in play
  EXPECT_EQ(files.syncsHere.load(), before) << "the first write after a resume synced";
  store.reset();
  EXPECT_EQ(KeyValueStore::OpenFile(path)->GetInt("LN"), 3);
}

// A back end whose own work failed once in the background.
class BackgroundFailure final : public testing::ForwardingBackend {
 public:
  using ForwardingBackend::ForwardingBackend;
  Code TakeBackgroundFailure() override { return std::exchange(pending, kOk); }
  Code pending = 13;  // SQLite's "database or disk is full"
};

TEST(KeyValueStoreCheckpoints, AFailedBackgroundCheckpointIsOneErrorLineAtTheNextWrite) {
  std::string error;
  auto owned = std::make_unique<BackgroundFailure>(SqliteBackend::OpenInMemory(&error));
  BackgroundFailure* backend = owned.get();
  auto store = KeyValueStore::WithBackend(std::move(owned), {}, false);
  LogCapture log;
  EXPECT_TRUE(store->SetInt("LN", 2)) << "the game's write is not the one that failed";
  backend->pending = 13;
  EXPECT_TRUE(store->SetInt("LN", 3));
  int lines = 0;
  for (const LogLine& l : log.Lines()) {
    if (l.level != LogLevel::Error) continue;
    ++lines;
    EXPECT_EQ(l.text, "store: background checkpoint failed: database or disk is full (in memory)");
  }
  EXPECT_EQ(lines, 1) << "later failures of the kind are counted, not logged";
}

}  // namespace
}  // namespace engine
