// Entering a level anew: the old level's site keys go and the new number is noted, all in one
// commit, so a game killed on the way never holds half of the old level's progress.
#include "game/shell/level_save_keys.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "engine/storage/key_value_store.h"
#include "engine/storage/sqlite_backend.h"
#include "tests/engine/storage/commit_probe.h"
#include "tests/support/world_fixture.h"

namespace {

using engine::Store;

class LevelSaveKeysTest : public testkit::WorldTest {
 protected:
  LevelSaveKeysTest() {
    std::string error;
    auto owned =
        std::make_unique<engine::testing::CommitProbe>(engine::SqliteBackend::OpenInMemory(&error));
    probe = owned.get();
    Store::SetCurrent(engine::KeyValueStore::WithBackend(std::move(owned), {}, false));
  }
  ~LevelSaveKeysTest() override { Store::SetCurrent(nullptr); }

  void Enter() {
    engine::GameObject* go = MakeInactive("levelKeys");
    go->AddComponent<LevelSaveKeys>()->keys = {"house", "kiln"};
    go->SetActive(true);
  }

  engine::testing::CommitProbe* probe = nullptr;
};

TEST_F(LevelSaveKeysTest, ANewLevelDropsTheOldSitesKeysAndNotesItselfInOneCommit) {
  // No live level resource here: the level reads as the first.
  Store::SetInt("LevelEntered", 2);
  for (const char* site : {"house", "kiln"})
    for (const char* suffix : {"_level", "_orderString", "_isCompleted"})
      Store::SetInt(std::string(site) + suffix, 1);
  const int before = probe->commits;
  const size_t writesBefore = probe->writes.size();
  Enter();
  EXPECT_EQ(probe->commits - before, 1);
  EXPECT_EQ(probe->writes.size() - writesBefore, 7u) << "six deletes and the number";
  EXPECT_EQ(Store::GetInt("LevelEntered"), 1);
  EXPECT_FALSE(Store::HasKey("house_orderString"));
  EXPECT_FALSE(Store::HasKey("kiln_isCompleted"));
}

}  // namespace
