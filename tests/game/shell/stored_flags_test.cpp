/*
 * Checks that StoredFlags keeps a bool as an integer in the current Store: 1 for true, 0 for
 * false. Most tests run on an in-memory store that the fixture installs and removes; the failed
 * write needs a real file opened read-only.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/log/log.h"
#include "engine/storage/key_value_store.h"
#include "game/shell/stored_flags.h"

using engine::KeyValueStore;
using engine::Store;

namespace {

class StoredFlagsTest : public ::testing::Test {
 protected:
  StoredFlagsTest() { Store::SetCurrent(KeyValueStore::OpenInMemory()); }
  ~StoredFlagsTest() override { Store::SetCurrent(nullptr); }
};

TEST_F(StoredFlagsTest, GetBoolIsTrueExactlyForAStoredOne) {
  struct Case {
    int stored;
    bool expected;
  };
  // Just 1 reads as true; 2 and -1 read as false, unlike a C++ int-to-bool conversion. Running
  // both defaults shows that a stored value overrides the default.
  for (const Case& c : {Case{1, true}, Case{0, false}, Case{2, false}, Case{-1, false}}) {
    SCOPED_TRACE(c.stored);
    Store::SetInt("flag", c.stored);
    EXPECT_EQ(StoredFlags::GetBool("flag", false), c.expected);
    EXPECT_EQ(StoredFlags::GetBool("flag", true), c.expected);
  }
}

TEST_F(StoredFlagsTest, GetBoolOfAMissingKeyIsItsDefault) {
  EXPECT_TRUE(StoredFlags::GetBool("missing", true));
  EXPECT_FALSE(StoredFlags::GetBool("missing", false));
  EXPECT_FALSE(Store::HasKey("missing"));
}

TEST_F(StoredFlagsTest, SetBoolStoresOneOrZero) {
  EXPECT_TRUE(StoredFlags::SetBool("flag", true));
  // The default of -1 tells a missing key apart from a stored 0.
  EXPECT_EQ(Store::GetInt("flag", -1), 1);
  EXPECT_TRUE(StoredFlags::SetBool("flag", false));
  EXPECT_EQ(Store::GetInt("flag", -1), 0);
}

TEST_F(StoredFlagsTest, SetBoolReportsAFailedWrite) {
  std::string pattern = (std::filesystem::temp_directory_path() / "bh-flags-XXXXXX").string();
  // mkdtemp overwrites the XXXXXX in place, so it needs the string's writable buffer.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path dir = pattern;
  const std::filesystem::path path = dir / "save.db";
  ASSERT_TRUE(KeyValueStore::OpenFile(path)->SetInt("flag", 1));

  Store::SetCurrent(KeyValueStore::OpenFile(path, KeyValueStore::Access::ReadOnly));
  ASSERT_TRUE(Store::Current().IsReadOnly());
  {
    engine::LogCapture log;
    EXPECT_FALSE(StoredFlags::SetBool("flag", false));
    EXPECT_EQ(log.Lines().size(), 1u);  // the store's own line
  }
  // With a default of false, true can only come from the 1 written earlier, so the refused write
  // left it intact.
  EXPECT_TRUE(StoredFlags::GetBool("flag", false));

  Store::SetCurrent(nullptr);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

}  // namespace
