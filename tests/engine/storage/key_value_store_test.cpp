/*
 * Checks the store from its typed getters and setters down to the file, then the static Store
 * front that forwards to one current store. Tests of plain values run in memory; those about
 * files, sharing and default paths use a temporary folder. Rows the setters cannot produce are
 * written straight through SQLite, and log lines are checked with LogCapture. The Store tests
 * share one process-wide store, so each sets it before use.
 */
#include "engine/storage/key_value_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <climits>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "engine/log/log.h"
#include "engine/storage/analytics.h"
#include "temp_dir.h"

namespace engine {
namespace {

using engine::testing::TempDir;

TEST(KeyValueStore, IntRoundTrip) {
  auto store = KeyValueStore::OpenInMemory();
  EXPECT_TRUE(store->IsInMemory());
  EXPECT_TRUE(store->SetInt("LN", 3));
  EXPECT_EQ(store->GetInt("LN", 1), 3);
  // A second set on the same key replaces the value, and the sign is kept.
  EXPECT_TRUE(store->SetInt("LN", -7));
  EXPECT_EQ(store->GetInt("LN", 1), -7);
  // Both ends of the 32-bit range have to survive, as the database column can hold wider integers.
  EXPECT_TRUE(store->SetInt("max", INT32_MAX));
  EXPECT_TRUE(store->SetInt("min", INT32_MIN));
  EXPECT_EQ(store->GetInt("max"), INT32_MAX);
  EXPECT_EQ(store->GetInt("min"), INT32_MIN);
}

TEST(KeyValueStore, StringRoundTrip) {
  auto store = KeyValueStore::OpenInMemory();
  const std::string json = R"({"brick":3,"log":0,"cash":120})";
  EXPECT_TRUE(store->SetString("inventory", json));
  EXPECT_EQ(store->GetString("inventory", "none"), json);

  // Empty text is a value, not a missing key.
  EXPECT_TRUE(store->SetString("empty", ""));
  EXPECT_TRUE(store->HasKey("empty"));
  EXPECT_EQ(store->GetString("empty", "fallback"), "");

  // Bytes are kept as written: UTF-8, quotes, an embedded NUL.
  const std::string odd = std::string("caf\xC3\xA9 \"q\" ") + '\0' + "tail";
  // The text is 15 bytes with the NUL at index 10, so code that took it for a C string would give
  // back just the first 10.
  EXPECT_TRUE(store->SetString("odd", odd));
  EXPECT_EQ(store->GetString("odd"), odd);
}

TEST(KeyValueStore, KeysAreExactStrings) {
  auto store = KeyValueStore::OpenInMemory();
  EXPECT_TRUE(store->SetInt("", 5));  // the empty key is a key like any other
  EXPECT_EQ(store->GetInt("", 0), 5);
  EXPECT_TRUE(store->SetInt("Sound", 1));
  EXPECT_FALSE(store->HasKey("sound"));  // case-sensitive
  // Keys are not trimmed: a trailing space makes another key.
  EXPECT_FALSE(store->HasKey("Sound "));
  EXPECT_TRUE(store->SetInt("h\xC3\xA4user_isCompleted", 1));
  EXPECT_EQ(store->GetInt("h\xC3\xA4user_isCompleted"), 1);
}

TEST(KeyValueStore, FallbackOnMissingKey) {
  auto store = KeyValueStore::OpenInMemory();
  EXPECT_EQ(store->GetInt("missing", 42), 42);
  // Without a fallback argument a missing integer reads as 0 and a missing text as the empty
  // string.
  EXPECT_EQ(store->GetInt("missing"), 0);
  EXPECT_EQ(store->GetString("missing", "dflt"), "dflt");
  EXPECT_EQ(store->GetString("missing"), "");
  EXPECT_FALSE(store->HasKey("missing"));
}

TEST(KeyValueStore, FallbackOnTypeMismatch) {
  auto store = KeyValueStore::OpenInMemory();
  ASSERT_TRUE(store->SetString("text", "12"));
  ASSERT_TRUE(store->SetInt("number", 12));
  EXPECT_EQ(store->GetInt("text", -1), -1);  // text that looks like a number is still text
  EXPECT_EQ(store->GetString("number", "fb"), "fb");
  // HasKey asks whether the key is present, whatever the type of its value.
  EXPECT_TRUE(store->HasKey("text"));
  EXPECT_TRUE(store->HasKey("number"));
}

// A value of a type the game never writes (another tool, a damaged save) reads as the fallback
// and is named once per key in the log, however often it is read.
TEST(KeyValueStore, AWrongTypeReadsTheFallbackWithOneLineNamingTheKey) {
  struct Case {
    const char* key;
    const char* sql;   // the stored value, as SQL
    bool integerRead;  // read with GetInt (else GetString)
    // The whole log text expected for the key, matched once.
    const char* line;
  };
  // One row for each way a value can be wrong: text, a real, a blob, NULL, an integer too wide,
  // and an integer where text is wanted. 4294967296 is 2^32, whose low 32 bits are 0, so a plain
  // narrowing cast would read a believable 0 instead of the fallback.
  const Case cases[] = {
      {"LN", "'7'", true,
       "store: 'LN' holds text where an integer was expected; reading the "
       "fallback instead"},
      {"Sound", "1.5", true,
       "store: 'Sound' holds the real number 1.5 where an integer was "
       "expected; reading the fallback instead"},
      {"Vibrate", "x'0102'", true,
       "store: 'Vibrate' holds a blob of 2 bytes where an integer "
       "was expected; reading the fallback instead"},
      {"house_level", "NULL", true,
       "store: 'house_level' holds NULL where an integer was "
       "expected; reading the fallback instead"},
      {"PlayerMoney", "4294967296", true,
       "store: 'PlayerMoney' holds the integer 4294967296 (beyond 32 bits) where an integer was "
       "expected; reading the fallback instead"},
      {"house_orderString", "12", false,
       "store: 'house_orderString' holds the integer 12 where "
       "text was expected; reading the fallback instead"},
  };
  TempDir dir;
  const auto path = dir / "save.db";
  // Destroyed at once, so the store has let go of the file before the raw connection below writes
  // to it.
  KeyValueStore::OpenFile(path).reset();  // makes the table
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    for (const Case& c : cases) {
      // The value goes in as a bare SQL literal that brings its own quotes where it needs them,
      // which is what lets a row hold NULL, a blob or a real.
      const std::string sql =
          std::string("INSERT INTO kv(key, value) VALUES('") + c.key + "', " + c.sql + ")";
      EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    }
    sqlite3_close(db);
  }
  // Starts after the setup, so the line counts below cover just this store and its reads.
  LogCapture log;
  auto store = KeyValueStore::OpenFile(path);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // The second read must return the fallback again but add no second line.
    for (int read = 0; read < 2; ++read) {
      if (c.integerRead) {
        EXPECT_EQ(store->GetInt(c.key, 3), 3);
      } else {
        EXPECT_EQ(store->GetString(c.key, "fb"), "fb");
      }
    }
    EXPECT_EQ(log.Count(c.line), 1) << ::testing::PrintToString(log.Texts());
  }
  // One line per case and nothing else, so opening the file and the repeated reads were silent.
  EXPECT_EQ(log.Lines().size(), std::size(cases));
  // Values of the right type say nothing.
  ASSERT_TRUE(store->SetInt("LN", 4));
  // LN held the text '7' until the set above; writing the right type repairs the key.
  EXPECT_EQ(store->GetInt("LN", 1), 4);
  EXPECT_EQ(log.Lines().size(), std::size(cases));
}

TEST(KeyValueStore, ANumberOutOfItsRangeReadsTheFallbackWithOneLine) {
  auto store = KeyValueStore::OpenInMemory();
  LogCapture log;
  struct Case {
    int32_t stored;
    int32_t read;
  };
  // Both limits belong to the range: 1 and 2147483646 come back as stored. 2147483647 is one too
  // high and 0 one too low, so they read as the fallback 5, as does INT32_MIN.
  const Case cases[] = {{1, 1}, {2147483646, 2147483646}, {2147483647, 5}, {0, 5}, {INT32_MIN, 5}};
  for (const Case& c : cases) {
    ASSERT_TRUE(store->SetInt("LN", c.stored));
    EXPECT_EQ(store->GetIntInRange("LN", 5, 1, 2147483646), c.read) << c.stored;
  }
  // A missing key is no range error: it gives the fallback and adds nothing to the log checked
  // below.
  EXPECT_EQ(store->GetIntInRange("missing", 5, 1, 9), 5);
  // One line for the key, naming the first value found out of range.
  EXPECT_EQ(log.Texts(), std::vector<std::string>{"store: 'LN' holds 2147483647 where a number "
                                                  "in 1..2147483646 was expected; reading the "
                                                  "fallback instead"});
}

TEST(KeyValueStore, SettingTheOtherTypeReplacesTheValue) {
  auto store = KeyValueStore::OpenInMemory();
  ASSERT_TRUE(store->SetInt("k", 1));
  // A key has one value, not one per type: once the text is stored the integer is gone, and GetInt
  // gives its fallback.
  ASSERT_TRUE(store->SetString("k", "one"));
  EXPECT_EQ(store->GetInt("k", -1), -1);
  EXPECT_EQ(store->GetString("k"), "one");
  ASSERT_TRUE(store->SetInt("k", 2));
  EXPECT_EQ(store->GetInt("k", -1), 2);
  EXPECT_EQ(store->GetString("k", "fb"), "fb");
}

TEST(KeyValueStore, HasKeyDeleteKeyDeleteAll) {
  auto store = KeyValueStore::OpenInMemory();
  ASSERT_TRUE(store->SetInt("a", 1));
  ASSERT_TRUE(store->SetString("b", "x"));
  ASSERT_TRUE(store->SetInt("c", 0));
  EXPECT_TRUE(store->HasKey("a"));
  EXPECT_TRUE(store->HasKey("c"));  // a stored 0 is present

  EXPECT_TRUE(store->DeleteKey("a"));
  EXPECT_FALSE(store->HasKey("a"));
  // After the delete the key reads like one that was never set, giving the fallback 9 and not the
  // old 1.
  EXPECT_EQ(store->GetInt("a", 9), 9);
  EXPECT_TRUE(store->DeleteKey("a"));  // deleting a missing key succeeds
  EXPECT_TRUE(store->HasKey("b"));

  EXPECT_TRUE(store->DeleteAll());
  EXPECT_FALSE(store->HasKey("b"));
  EXPECT_FALSE(store->HasKey("c"));
  EXPECT_TRUE(store->SetInt("a", 5));  // usable after a wipe
  EXPECT_EQ(store->GetInt("a"), 5);
}

TEST(KeyValueStore, FilePersistsAcrossReopen) {
  TempDir dir;
  const auto path = dir / "save.db";
  {
    // The inner scope closes this store, so the reads further down come from the file and not from
    // anything it still held.
    auto store = KeyValueStore::OpenFile(path);
    EXPECT_FALSE(store->IsInMemory());
    EXPECT_EQ(store->Path(), path);
    ASSERT_TRUE(store->SetInt("LN", 4));
    ASSERT_TRUE(store->SetString("site_orderString", R"({"parts":[],"isLevelUp":false})"));
    ASSERT_TRUE(store->SetInt("gone", 1));
    // A delete has to reach the file too, or the key would be back after the reopen.
    ASSERT_TRUE(store->DeleteKey("gone"));
  }
  auto store = KeyValueStore::OpenFile(path);
  EXPECT_EQ(store->GetInt("LN", 1), 4);
  EXPECT_EQ(store->GetString("site_orderString"), R"({"parts":[],"isLevelUp":false})");
  EXPECT_FALSE(store->HasKey("gone"));
}

TEST(KeyValueStore, TwoOpenStoresOnOneFileSeeEachOthersWrites) {
  TempDir dir;
  auto a = KeyValueStore::OpenFile(dir / "save.db");
  // Both stores stay open at once, so the read through b cannot rely on a being closed first.
  auto b = KeyValueStore::OpenFile(dir / "save.db");
  ASSERT_TRUE(a->SetInt("x", 1));
  EXPECT_EQ(b->GetInt("x"), 1);  // committed at the call, visible to any reader
}

TEST(KeyValueStore, OpenFileCreatesParentFolders) {
  TempDir dir;
  // Neither a nor b exists yet, so opening has to create both levels.
  const auto path = dir.Path() / "a" / "b" / "save.db";
  auto store = KeyValueStore::OpenFile(path);
  EXPECT_FALSE(store->IsInMemory());
  EXPECT_TRUE(store->SetInt("k", 1));
  EXPECT_TRUE(std::filesystem::exists(path));
}

TEST(KeyValueStore, InMemoryStoresAreIndependent) {
  auto a = KeyValueStore::OpenInMemory();
  auto b = KeyValueStore::OpenInMemory();
  ASSERT_TRUE(a->SetInt("k", 1));
  EXPECT_FALSE(b->HasKey("k"));
}

// Sets or clears an environment variable for one scope.
class ScopedEnv {
 public:
  // A null value clears the variable. The old value is copied into a string, because the pointer
  // from getenv may not survive the setenv or unsetenv that follows.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    // A variable that was not set before is removed again and not left as an empty string, which
    // other code could tell apart.
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  // Kept as a bare pointer, so the name must outlive the scope, as a string literal does.
  const char* name_;
  // Empty when the variable was not set; an empty string inside means it was set to nothing.
  std::optional<std::string> old_;
};

TEST(KeyValueStore, DefaultPathUsesXdgDataHome) {
  TempDir dir;
  ScopedEnv xdg("XDG_DATA_HOME", dir.Path().c_str());
  EXPECT_EQ(KeyValueStore::DefaultPath("someapp"), dir.Path() / "someapp" / "save.db");
  // DefaultPath creates the folder as well as naming it, which is why these tests point the
  // variables into a temporary folder.
  EXPECT_TRUE(std::filesystem::is_directory(dir.Path() / "someapp"));
}

TEST(KeyValueStore, DefaultPathFallsBackToHome) {
  TempDir dir;
  // Cleared and not just ignored, since a value from the machine running the test would win over
  // HOME.
  ScopedEnv xdg("XDG_DATA_HOME", nullptr);
  ScopedEnv home("HOME", dir.Path().c_str());
  EXPECT_EQ(KeyValueStore::DefaultPath("someapp"),
            dir.Path() / ".local" / "share" / "someapp" / "save.db");
  EXPECT_TRUE(std::filesystem::is_directory(dir.Path() / ".local" / "share" / "someapp"));
}

TEST(KeyValueStore, DefaultPathIgnoresRelativeXdgDataHome) {
  TempDir dir;
  ScopedEnv xdg(
      "XDG_DATA_HOME",
      "relative/dir");  // XDG base directories must be absolute; a relative one is ignored
  ScopedEnv home("HOME", dir.Path().c_str());
  EXPECT_EQ(KeyValueStore::DefaultPath("someapp"),
            dir.Path() / ".local" / "share" / "someapp" / "save.db");
}

TEST(KeyValueStore, DefaultPathTakesThePlatformFolderWhereNoXdgFolderApplies) {
  TempDir dir;
  ScopedEnv xdg("XDG_DATA_HOME", nullptr);
  ScopedEnv home("HOME", nullptr);
  int asked = 0;
  // Stands for the folder a platform gives an app. It is used as it is: save.db goes straight into
  // it, with no someapp level.
  const auto platform = [&] {
    ++asked;
    return dir.Path() / "org.app";
  };
  EXPECT_EQ(KeyValueStore::DefaultPath("someapp", platform), dir.Path() / "org.app" / "save.db");
  EXPECT_TRUE(std::filesystem::is_directory(dir.Path() / "org.app"));
  // Analytics finds its folder by the same rule and differs in the file name alone.
  EXPECT_EQ(Analytics::DefaultPath("someapp", platform),
            dir.Path() / "org.app" / "analytics.jsonl");

  // A second scope on HOME inside the first. They unwind in reverse, so this one clears HOME again
  // and the outer one then restores the original value.
  ScopedEnv homeAgain("HOME", dir.Path().c_str());
  EXPECT_EQ(KeyValueStore::DefaultPath("someapp", platform),
            dir.Path() / ".local" / "share" / "someapp" / "save.db");
  // One call came from the store's path and one from the analytics path; the last lookup found
  // HOME and did not ask.
  EXPECT_EQ(asked, 2) << "asked only where no XDG folder applies";
}

TEST(Store, CurrentIsALazyInMemoryStoreUntilSet) {
  // Drops any store an earlier test left behind, so the next access has to make a new one.
  Store::SetCurrent(nullptr);
  KeyValueStore& first = Store::Current();
  EXPECT_TRUE(first.IsInMemory());
  EXPECT_TRUE(Store::SetInt("LN", 2));
  // The same address shows that the store made on first use is kept; a new one per call would lose
  // LN.
  EXPECT_EQ(&Store::Current(), &first);
  EXPECT_EQ(Store::GetInt("LN", 1), 2);

  Store::SetCurrent(KeyValueStore::OpenInMemory());  // tests swap in a fresh store
  EXPECT_FALSE(Store::HasKey("LN"));
  // The 2 written earlier stayed with the old store, so the fresh one gives the fallback.
  EXPECT_EQ(Store::GetInt("LN", 1), 1);
}

TEST(Store, ForwardsEveryOperation) {
  Store::SetCurrent(KeyValueStore::OpenInMemory());
  EXPECT_TRUE(Store::SetInt("a", 1));
  EXPECT_TRUE(Store::SetString("b", "two"));
  EXPECT_EQ(Store::GetInt("a"), 1);
  EXPECT_EQ(Store::GetString("b"), "two");
  // The key holds an integer, so the fallback has to pass through the front unchanged.
  EXPECT_EQ(Store::GetString("a", "fb"), "fb");
  EXPECT_TRUE(Store::HasKey("b"));
  EXPECT_TRUE(Store::DeleteKey("b"));
  EXPECT_FALSE(Store::HasKey("b"));
  EXPECT_TRUE(Store::DeleteAll());
  EXPECT_FALSE(Store::HasKey("a"));
  // Leaves no store of this test's behind for the next one.
  Store::SetCurrent(nullptr);
}

TEST(Store, UsesAFileStoreWhenSet) {
  TempDir dir;
  Store::SetCurrent(KeyValueStore::OpenFile(dir / "save.db"));
  EXPECT_TRUE(Store::SetInt("PlayerMoney", 120));
  Store::SetCurrent(nullptr);  // closes the file
  // Reads through a separate store on the same path, so the value must have reached the file.
  EXPECT_EQ(KeyValueStore::OpenFile(dir / "save.db")->GetInt("PlayerMoney"), 120);
}

}  // namespace
}  // namespace engine
