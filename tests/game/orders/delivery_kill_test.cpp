// A game killed at any commit of a delivery pass: the save it leaves has every item either on
// the stored pile or credited to the stored order, never both and never neither, and a
// completion's level, next order and flags are kept together or not at all.
//
// A child process plays the pass on a real save file and kills itself (SIGKILL) just before
// its k-th commit, for k = 1, 2, ... until a child plays the pass to its end; the parent then
// reads what the file kept. The kill comes between two commits, so it tests what the game
// hands to the store in each commit; a commit cut in half is SQLite's own business (its WAL
// frames are checksummed, and the store's durability test kills writers at random).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>
#include <tuple>

#include "engine/storage/json_util.h"
#include "engine/storage/key_value_store.h"
#include "engine/storage/sqlite_backend.h"
#include "game/orders/simple_order.h"
#include "tests/engine/storage/commit_probe.h"
#include "tests/engine/storage/temp_dir.h"
#include "tests/game/orders/site_fixture.h"

namespace orders_test {
namespace {

using K = ResourceItemNameEnum;

// The pile holds 4 bricks and the player 2 cash; the house asks for 3 bricks and 2 cash, then
// for 4 logs.
constexpr int kBricks = 4;
constexpr int kCash = 2;
constexpr int kBricksAsked = 3;
constexpr int kCashAsked = 2;

class DeliveryKillTest : public SiteWorldTest {
 protected:
  // The child: plays the pass on the save at `path`, dying before commit `killAt` of the pass.
  [[noreturn]] void PlayPass(const std::filesystem::path& path, int killAt) {
    engine::SqliteBackend::Opened opened = engine::SqliteBackend::OpenFile(path, false);
    if (!opened.backend || opened.readOnly) _exit(2);
    auto owned = std::make_unique<engine::testing::CommitProbe>(std::move(opened.backend));
    engine::testing::CommitProbe* probe = owned.get();
    engine::Store::SetCurrent(engine::KeyValueStore::WithBackend(std::move(owned), path, false));

    MakeVehicle(30, "PlayerInventory");
    Load(K::brick, kBricks);
    GiveCash(kCash);
    Site site = MakeSite(
        "house",
        {MakeOrder({{K::brick, kBricksAsked, kBricksAsked}, {K::cash, kCashAsked, kCashAsked}}),
         MakeOrder({{K::log, 4, 4}}), MakeOrder({{K::log, 9, 9}})},
        SiteKind::CashBuilding, 0.2f);
    const int before = probe->commits;  // the set-up's own commits do not count
    probe->beforeCommit = [before, killAt](int n) {
      if (n - before == killAt) raise(SIGKILL);
    };
    Enter(site);
    Steps(200, kDt);  // 4 s: three steps, the completion, and its effects
    _exit(probe->commits - before < 100 ? 10 + probe->commits - before : 3);
  }

  struct Kept {
    int level, completed, created;
    int bricksOnPile, cashHeld;
    int bricksMissing, cashMissing, logsMissing;
    auto operator<=>(const Kept&) const = default;
  };

  // What the save holds, checked against the rule; a failure names the kill point.
  Kept Read(const std::filesystem::path& path, int killAt) {
    SCOPED_TRACE("killed before commit " + std::to_string(killAt));
    auto store = engine::KeyValueStore::OpenFile(path);
    Kept kept{};
    kept.level = store->GetInt("house_level", 1);
    kept.completed = store->GetInt("house_isCompleted", 0);
    kept.created = store->GetInt("CreatedBuilding_count", 0);
    const std::optional<engine::IntMap> pile =
        engine::ParseIntMap(store->GetString("PlayerInventory"));
    EXPECT_TRUE(pile.has_value()) << store->GetString("PlayerInventory");
    for (const auto& [name, count] : pile.value_or(engine::IntMap{})) {
      if (name == "brick") kept.bricksOnPile = count;
      if (name == "cash") kept.cashHeld = count;
    }
    std::string problem;
    const std::optional<SimpleOrder> order =
        SimpleOrder::FromJson(store->GetString("house_orderString"), problem);
    EXPECT_TRUE(order.has_value()) << problem;
    for (const SimpleOrderPart& part : order ? order->parts : std::vector<SimpleOrderPart>{}) {
      if (part.resourceType == K::brick) kept.bricksMissing = part.currentResourceCount;
      if (part.resourceType == K::cash) kept.cashMissing = part.currentResourceCount;
      if (part.resourceType == K::log) kept.logsMissing = part.currentResourceCount;
    }

    if (kept.level == 1) {
      // The first order is open: each item is on the pile or credited, exactly once.
      EXPECT_EQ(kept.bricksOnPile + (kBricksAsked - kept.bricksMissing), kBricks);
      EXPECT_EQ(kept.cashHeld + (kCashAsked - kept.cashMissing), kCash);
      EXPECT_EQ(kept.completed, 0);
      EXPECT_EQ(kept.created, 0);
    } else {
      // Completed: the next order, the flag and the building count came with the level.
      EXPECT_EQ(kept.level, 2);
      EXPECT_EQ(kept.logsMissing, 4) << "the second order's fresh snapshot";
      EXPECT_EQ(kept.bricksOnPile, kBricks - kBricksAsked);
      EXPECT_EQ(kept.cashHeld, kCash - kCashAsked);
      EXPECT_EQ(kept.completed, 1);
      EXPECT_EQ(kept.created, 1);
    }
    return kept;
  }

  engine::testing::TempDir dir_;
};

TEST_F(DeliveryKillTest, AKillAtAnyCommitKeepsEachItemOnThePileOrCreditedExactlyOnce) {
  const auto path = dir_ / "save.db";
  std::set<Kept> states;
  int passCommits = -1;
  for (int killAt = 1; killAt <= 40 && passCommits < 0; ++killAt) {
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm"})
      std::filesystem::remove(path.string() + suffix, ec);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) PlayPass(path, killAt);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    if (WIFEXITED(status)) {
      ASSERT_GE(WEXITSTATUS(status), 10) << "the child failed to set up";
      passCommits = WEXITSTATUS(status) - 10;  // the whole pass ran: no commit k
    } else {
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    }
    states.insert(Read(path, killAt));
  }
  // One commit per step: three steps that take, then the completion.
  EXPECT_EQ(passCommits, 4);
  EXPECT_EQ(states.size(), 5u) << "the start, after each of the three steps, and completed";
  const Kept end = *states.rbegin();
  EXPECT_EQ(end.level, 2) << "the last state is the completed first order";
}

}  // namespace
}  // namespace orders_test
