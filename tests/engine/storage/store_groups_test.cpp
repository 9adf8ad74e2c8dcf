// Write groups: the writes of one step reach the file together when the outermost group ends,
// or not at all; a write outside a group still commits at once.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/log/log.h"
#include "engine/storage/key_value_store.h"
#include "engine/storage/sqlite_backend.h"
#include "faulty_files.h"
#include "forwarding_backend.h"
#include "temp_dir.h"

namespace engine {
namespace {

using engine::testing::FaultyFiles;
using engine::testing::TempDir;

// Gathers, in logged order, the error-level lines whose text begins with "store: ", so the size
// checks below count store failures and leave out warnings and lines from other parts.
std::vector<std::string> StoreErrors(const LogCapture& log) {
  std::vector<std::string> lines;
  for (const LogLine& l : log.Lines())
    if (l.level == LogLevel::Error && l.text.rfind("store: ", 0) == 0) lines.push_back(l.text);
  return lines;
}

// A second connection on the same file sees only what is committed.
class TwoConnections : public ::testing::Test {
 protected:
  // Each call opens a fresh store on the same file. The caller owns it, so a reader used as a
  // temporary closes at the end of that statement.
  std::unique_ptr<KeyValueStore> Reader() { return KeyValueStore::OpenFile(dir_ / "save.db"); }
  TempDir dir_;
  // Declared after dir_ on purpose: members are built in order and destroyed in reverse, so the
  // folder exists before the file is opened and the store closes before the folder object goes.
  std::unique_ptr<KeyValueStore> store_ = KeyValueStore::OpenFile(dir_ / "save.db");
};

// The reader is opened before the first write and kept throughout, so what it sees changes only
// through commits made by store_. Its "none" and -1 defaults stand for a key it cannot see.
TEST_F(TwoConnections, AGroupCommitsWhenItsOutermostGroupEnds) {
  auto reader = Reader();
  ASSERT_TRUE(store_->SetInt("outside", 1));
  EXPECT_EQ(reader->GetInt("outside", -1), 1) << "a write outside a group commits at once";
  {
    KeyValueStore::Group step(*store_);
    EXPECT_TRUE(store_->InGroup());
    ASSERT_TRUE(store_->SetString("PlayerInventory", R"({"brick":2})"));
    {
      KeyValueStore::Group inner(*store_);
      ASSERT_TRUE(store_->SetString("house_orderString", "credited"));
      // Deletes an already committed key, so the group holds a removal as well as new values. The
      // reader must go on seeing 1 until the outer group ends.
      ASSERT_TRUE(store_->DeleteKey("outside"));
    }
    EXPECT_TRUE(store_->InGroup()) << "the inner group folds into the outer one";
    EXPECT_EQ(store_->GetString("house_orderString"), "credited") << "the group reads its writes";
    EXPECT_EQ(reader->GetString("PlayerInventory", "none"), "none");
    EXPECT_EQ(reader->GetString("house_orderString", "none"), "none");
    EXPECT_EQ(reader->GetInt("outside", -1), 1);
  }
  EXPECT_FALSE(store_->InGroup());
  EXPECT_EQ(reader->GetString("PlayerInventory"), R"({"brick":2})");
  EXPECT_EQ(reader->GetString("house_orderString"), "credited");
  EXPECT_FALSE(reader->HasKey("outside"));
  EXPECT_TRUE(store_->SetInt("after", 2));
  EXPECT_EQ(reader->GetInt("after"), 2) << "writes after the group commit at once again";
}

// The refused checkpoint returns false and logs one line, but it does not count as a failed write:
// the group stays good and LN = 2 is committed at its end. Once the group is over, the same call
// succeeds.
TEST_F(TwoConnections, ACheckpointInsideAGroupIsRefusedAndTheGroupStillCommits) {
  LogCapture log;
  {
    KeyValueStore::Group step(*store_);
    ASSERT_TRUE(store_->SetInt("LN", 2));
    EXPECT_FALSE(store_->Checkpoint());
  }
  ASSERT_EQ(StoreErrors(log).size(), 1u);
  EXPECT_NE(StoreErrors(log)[0].find("inside a write group"), std::string::npos);
  EXPECT_EQ(Reader()->GetInt("LN"), 2);
  EXPECT_TRUE(store_->Checkpoint());
}

// Wraps the native back end and fails every write to one key, as a broken disk would fail
// one page.
class FailingKey final : public testing::ForwardingBackend {
 public:
  FailingKey(std::unique_ptr<StoreBackend> inner, std::string key)
      : ForwardingBackend(std::move(inner)), key_(std::move(key)) {}
  // The bad key returns its code without reaching the wrapped back end, so nothing of that write
  // is stored. Other keys pass straight through.
  Code WriteInt(std::string_view k, int64_t v) override {
    return k == key_ ? kFailure : ForwardingBackend::WriteInt(k, v);
  }
  Code WriteText(std::string_view k, std::string_view v) override {
    return k == key_ ? kFailure : ForwardingBackend::WriteText(k, v);
  }
  // Gives the injected code its own text, which the store puts in its log line; the test below
  // compares that line word for word.
  std::string Describe(Code code) override {
    return code == kFailure ? "injected failure" : ForwardingBackend::Describe(code);
  }

  static constexpr Code kFailure = 10;  // SQLite's I/O error

 private:
  std::string key_;
};

// Within a group the first failure undoes the earlier writes on the spot, and the later SetString
// is refused without a line of its own. Outside a group the failed write leaves its neighbours
// alone.
TEST(KeyValueStoreGroups, AFailedWriteRollsTheWholeGroupBackAndRefusesTheRest) {
  std::string error;
  auto store = KeyValueStore::WithBackend(
      std::make_unique<FailingKey>(SqliteBackend::OpenInMemory(&error), "bad"), {}, false);
  ASSERT_TRUE(store->SetInt("LN", 1));
  LogCapture log;
  // The second round repeats the same failures on the same store. Two rounds with two lines each
  // would give four, but the log must still hold two.
  for (int round = 0; round < 2; ++round) {
    KeyValueStore::Group step(*store);
    EXPECT_TRUE(store->SetInt("LN", 2));
    EXPECT_TRUE(store->SetString("PlayerInventory", "{}"));
    EXPECT_FALSE(store->SetInt("bad", 1));
    EXPECT_FALSE(store->SetString("house_orderString", "credited")) << "the group is lost";
    // Read while the group is still open: the value is the 1 from before the group, not the 2
    // written a moment ago.
    EXPECT_EQ(store->GetInt("LN"), 1) << "rolled back at the failure, not at the end";
  }
  EXPECT_EQ(store->GetInt("LN"), 1);
  EXPECT_FALSE(store->HasKey("PlayerInventory"));
  EXPECT_FALSE(store->HasKey("house_orderString"));
  const std::vector<std::string> errors = StoreErrors(log);
  ASSERT_EQ(errors.size(), 2u) << "each kind once, however often";
  EXPECT_EQ(errors[0], "store: SetInt 'bad' failed: injected failure (in memory)");
  EXPECT_EQ(errors[1],
            "store: rolled back the write group that SetInt 'bad' was in: none of its writes is "
            "kept (in memory)");
  {
    KeyValueStore::Group step(*store);
    EXPECT_TRUE(store->SetInt("LN", 3)) << "the next group starts afresh";
  }
  EXPECT_EQ(store->GetInt("LN"), 3);
  EXPECT_FALSE(store->SetInt("bad", 1));
  EXPECT_TRUE(store->SetInt("LN", 4)) << "outside a group a failure takes only itself";
  EXPECT_EQ(store->GetInt("LN"), 4);
}

TEST(KeyValueStoreGroups, ACommitOnAFullDiskIsLoggedAndKeepsNoneOfTheGroup) {
  TempDir dir;
  const auto path = dir / "save.db";
  FaultyFiles files;  // outlives the store, whose files it serves
  auto store = KeyValueStore::OpenFile(path);
  ASSERT_TRUE(store->SetInt("LN", 1));
  LogCapture log;
  {
    // The order matters here: both writes succeed while there is room, then the fault is switched
    // on, so the first thing to meet the full disk is the commit in the destructor of step.
    KeyValueStore::Group step(*store);
    EXPECT_TRUE(store->SetInt("LN", 2));
    EXPECT_TRUE(store->SetString("PlayerInventory", std::string(64 * 1024, 'x')));
    files.diskFull = true;  // the group's pages wait in memory until its commit
  }
  files.diskFull = false;
  const std::vector<std::string> errors = StoreErrors(log);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].rfind("store: commit write group failed: ", 0), 0u) << errors[0];
  EXPECT_FALSE(store->InGroup());
  // The failed commit must also end its transaction. Otherwise these reads would still show 2 and
  // the large value, and the next write could not commit by itself.
  EXPECT_EQ(store->GetInt("LN"), 1);
  EXPECT_FALSE(store->HasKey("PlayerInventory"));
  EXPECT_TRUE(store->SetInt("LN", 3)) << "room again";
  // Closes the store before the file is opened again, so the 3 read back comes from the file and
  // not from this connection.
  store.reset();
  EXPECT_EQ(KeyValueStore::OpenFile(path)->GetInt("LN"), 3);
}

// With no back end, beginning and ending the group must stay silent. The one line expected is from
// SetInt, worded as for a write outside a group.
TEST(KeyValueStoreGroups, AGroupOnAStoreThatIsNotOpenFailsItsWritesAsBefore) {
  auto store = KeyValueStore::WithBackend(nullptr, {}, false);
  LogCapture log;
  {
    KeyValueStore::Group step(*store);
    EXPECT_FALSE(store->SetInt("LN", 2));
  }
  ASSERT_EQ(StoreErrors(log).size(), 1u);
  EXPECT_EQ(StoreErrors(log)[0], "store: SetInt 'LN' failed: the store is not open");
}

TEST(KeyValueStoreGroups, TheCurrentStoresGroupReachesTheStaticSetters) {
  Store::SetCurrent(KeyValueStore::OpenInMemory());
  {
    // Takes no store argument: it opens the group on whichever store is current, so the current
    // store must be set first and not replaced while the group lives.
    Store::Group step;
    EXPECT_TRUE(Store::Current().InGroup());
    Store::SetInt("LN", 5);
  }
  EXPECT_FALSE(Store::Current().InGroup());
  EXPECT_EQ(Store::GetInt("LN"), 5);
  // The current store is shared by the whole process, so it is cleared to keep this one from
  // reaching later tests.
  Store::SetCurrent(nullptr);
}

}  // namespace
}  // namespace engine
