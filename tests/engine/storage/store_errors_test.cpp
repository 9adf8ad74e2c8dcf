// Store errors: a file that is not a database, a corrupt file, a read-only store, a file that
// cannot be opened, a write that runs out of room. Each gives a log line and no crash.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/log/log.h"
#include "engine/storage/key_value_store.h"
#include "faulty_files.h"
#include "temp_dir.h"

namespace engine {
namespace {

using engine::testing::ReadFileBytes;
using engine::testing::TempDir;
using engine::testing::WriteFileBytes;

std::string Quoted(const std::filesystem::path& p) {
  return fmt::format("'{}'", p.string());
}

bool StartsWith(const std::string& s, std::string_view prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

// The one line of the given level that starts with "store: ", or "" (and a failure) if not
// exactly one.
std::string OneStoreLine(const LogCapture& log, LogLevel level) {
  std::string found;
  int count = 0;
  for (const LogLine& l : log.Lines()) {
    if (l.level == level && StartsWith(l.text, "store: ")) {
      found = l.text;
      ++count;
    }
  }
  EXPECT_EQ(count, 1) << "store lines of that level";
  return found;
}

std::string Garbage(size_t size) {
  std::string bytes(size, '\0');
  uint32_t x = 12345;
  for (char& c : bytes) {
    x = x * 1664525u + 1013904223u;
    c = static_cast<char>(x >> 24);
  }
  return bytes;
}

TEST(KeyValueStoreErrors, GarbageFileIsMovedAsideAndAFreshStoreStarts) {
  TempDir dir;
  const auto path = dir / "save.db";
  const std::string garbage = Garbage(4096);
  WriteFileBytes(path, garbage);

  LogCapture log;
  auto store = KeyValueStore::OpenFile(path);
  EXPECT_FALSE(store->IsInMemory());
  EXPECT_EQ(store->Path(), path);

  const auto aside = dir / "save.db.corrupt-1";
  const std::string line = OneStoreLine(log, LogLevel::Warning);
  EXPECT_NE(line.find(Quoted(path)), std::string::npos) << line;
  EXPECT_NE(line.find(Quoted(aside)), std::string::npos) << line;
  EXPECT_EQ(ReadFileBytes(aside), garbage);  // kept unchanged for a look

  EXPECT_TRUE(store->SetInt("LN", 2));
  EXPECT_EQ(store->GetInt("LN", 1), 2);
  store.reset();
  LogCapture quiet;
  EXPECT_EQ(KeyValueStore::OpenFile(path)->GetInt("LN", 1), 2);  // a real store at the path now
  EXPECT_TRUE(quiet.Lines().empty());
}

TEST(KeyValueStoreErrors, MovingAsideNeverOverwritesAnExistingFile) {
  TempDir dir;
  const auto path = dir / "save.db";
  WriteFileBytes(dir / "save.db.corrupt-1", "older aside file");
  WriteFileBytes(dir / "save.db.corrupt-2-wal", "older aside wal");
  const std::string garbage = Garbage(100);
  WriteFileBytes(path, garbage);

  LogCapture log;
  auto store = KeyValueStore::OpenFile(path);
  EXPECT_EQ(ReadFileBytes(dir / "save.db.corrupt-1"), "older aside file");
  EXPECT_EQ(ReadFileBytes(dir / "save.db.corrupt-2-wal"), "older aside wal");
  EXPECT_EQ(ReadFileBytes(dir / "save.db.corrupt-3"), garbage);
  EXPECT_NE(OneStoreLine(log, LogLevel::Warning).find("save.db.corrupt-3"), std::string::npos);
  EXPECT_TRUE(store->SetInt("k", 1));
}

TEST(KeyValueStoreErrors, BrokenPagesInARealDatabaseAreFoundAtOpen) {
  TempDir dir;
  const auto path = dir / "save.db";
  {
    auto store = KeyValueStore::OpenFile(path);
    for (int i = 0; i < 400; ++i) {
      ASSERT_TRUE(store->SetString("key" + std::to_string(i), std::string(50, 'x')));
    }
  }  // the last close checkpoints the WAL into the main file
  std::string bytes = ReadFileBytes(path);
  ASSERT_GE(bytes.size(), 4u * 4096u);
  ASSERT_TRUE(StartsWith(bytes, std::string("SQLite format 3\0", 16)));
  // Keep the header page, smash the b-tree pages after it.
  const std::string noise = Garbage(bytes.size() - 4096);
  std::copy(noise.begin(), noise.end(), bytes.begin() + 4096);
  WriteFileBytes(path, bytes);

  LogCapture log;
  auto store = KeyValueStore::OpenFile(path);
  EXPECT_FALSE(store->IsInMemory());
  EXPECT_NE(OneStoreLine(log, LogLevel::Warning).find("save.db.corrupt-1"), std::string::npos);
  EXPECT_EQ(ReadFileBytes(dir / "save.db.corrupt-1"), bytes);
  EXPECT_FALSE(store->HasKey("key1"));
  EXPECT_TRUE(store->SetInt("k", 1));
}

TEST(KeyValueStoreErrors, EmptyFileIsAnEmptyStoreNotACorruptOne) {
  TempDir dir;
  const auto path = dir / "save.db";
  WriteFileBytes(path, "");
  LogCapture log;
  auto store = KeyValueStore::OpenFile(path);
  EXPECT_FALSE(store->IsInMemory());
  EXPECT_TRUE(log.Lines().empty());
  EXPECT_TRUE(store->SetInt("k", 1));
  EXPECT_FALSE(std::filesystem::exists(dir / "save.db.corrupt-1"));
}

TEST(KeyValueStoreErrors, ReadOnlyStoreFailsWritesWithALogLine) {
  TempDir dir;
  const auto path = dir / "save.db";
  ASSERT_TRUE(KeyValueStore::OpenFile(path)->SetInt("LN", 3));

  LogCapture log;
  auto store = KeyValueStore::OpenFile(path, KeyValueStore::Access::ReadOnly);
  ASSERT_FALSE(store->IsInMemory());
  EXPECT_TRUE(store->IsReadOnly());
  EXPECT_TRUE(log.Lines().empty());
  EXPECT_EQ(store->GetInt("LN", 1), 3);

  EXPECT_FALSE(store->SetInt("LN", 4));
  const std::string line = OneStoreLine(log, LogLevel::Error);
  EXPECT_TRUE(StartsWith(line, "store: SetInt 'LN' failed: ")) << line;
  EXPECT_NE(line.find("readonly"), std::string::npos) << line;
  EXPECT_NE(line.find(path.string()), std::string::npos) << line;

  EXPECT_FALSE(store->SetString("s", "x"));
  EXPECT_FALSE(store->DeleteKey("LN"));
  EXPECT_FALSE(store->DeleteAll());
  ASSERT_EQ(log.Lines().size(), 4u);
  EXPECT_TRUE(StartsWith(log.Lines()[3].text, "store: DeleteAll failed: ")) << log.Lines()[3].text;
  EXPECT_EQ(store->GetInt("LN", 1), 3);  // reads still work
}

// Opens a save its user may not write and tries a write; what went other than expected, or
// nothing.
std::string ReadOnlyFileProblem(const std::filesystem::path& path) {
  LogCapture log;
  auto store = KeyValueStore::OpenFile(path);
  if (store->GetInt("LN", 1) != 3) return "the stored value was not read";
  if (store->SetInt("LN", 4)) return "the write was reported as done";
  for (const LogLine& l : log.Lines())
    if (l.level == LogLevel::Error && StartsWith(l.text, "store: SetInt 'LN' failed")) return "";
  return "no error line for the failed write";
}

TEST(KeyValueStoreErrors, ChmodReadOnlyFileFailsWritesWithALogLine) {
  TempDir dir;
  const auto path = dir / "save.db";
  ASSERT_TRUE(KeyValueStore::OpenFile(path)->SetInt("LN", 3));
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  if (geteuid() != 0) {
    EXPECT_EQ(ReadOnlyFileProblem(path), "");
    chmod(path.c_str(), 0644);
    return;
  }
  // File modes do not stop root: the case runs in a child that gives up root for "nobody",
  // who owns the folder (as a player owns theirs) but may only read the file.
  constexpr uid_t kNobody = 65534;
  ASSERT_EQ(chown(dir.Path().c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(chown(path.c_str(), kNobody, kNobody), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(3);
    const std::string problem = ReadOnlyFileProblem(path);
    if (!problem.empty()) std::fprintf(stderr, "%s\n", problem.c_str());
    _exit(problem.empty() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "3: could not give up root; 1: see the child's line";
}

TEST(KeyValueStoreErrors, UnopenablePathFallsBackToMemory) {
  TempDir dir;
  const auto path = dir / "folder-not-file";
  std::filesystem::create_directory(path);

  LogCapture log;
  auto store = KeyValueStore::OpenFile(path);
  EXPECT_TRUE(store->IsInMemory());
  const std::string line = OneStoreLine(log, LogLevel::Error);
  EXPECT_TRUE(StartsWith(line, "store: cannot open " + Quoted(path))) << line;
  EXPECT_NE(line.find("using an in-memory store"), std::string::npos) << line;
  EXPECT_TRUE(store->SetInt("k", 1));  // the game goes on
  EXPECT_EQ(store->GetInt("k"), 1);
  EXPECT_TRUE(std::filesystem::is_directory(path));  // nothing was moved aside
}

TEST(KeyValueStoreErrors, ReadOnlyOpenOfAMissingFileFallsBackToMemory) {
  TempDir dir;
  LogCapture log;
  auto store = KeyValueStore::OpenFile(dir / "missing.db", KeyValueStore::Access::ReadOnly);
  EXPECT_TRUE(store->IsInMemory());
  EXPECT_TRUE(StartsWith(OneStoreLine(log, LogLevel::Error), "store: cannot open"));
  EXPECT_FALSE(std::filesystem::exists(dir / "missing.db"));
}

// A write that runs out of file room (RLIMIT_FSIZE, which binds root too) fails with a log
// line; once room is back the same store writes again. Runs in a child so the limit never
// touches the test runner.
TEST(KeyValueStoreErrors, WriteThatRunsOutOfRoomFailsSoftly) {
  TempDir dir;
  const auto path = dir / "save.db";
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    auto store = KeyValueStore::OpenFile(path);
    if (store->IsInMemory() || !store->SetInt("LN", 1)) _exit(10);
    signal(SIGXFSZ, SIG_IGN);  // get EFBIG instead of a signal
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 64 * 1024;
    if (setrlimit(RLIMIT_FSIZE, &small) != 0) _exit(11);
    LogCapture log;
    if (store->SetString("big", std::string(1 << 20, 'x'))) _exit(12);  // must fail
    bool logged = false;
    for (const LogLine& l : log.Lines()) {
      logged = logged || (l.level == LogLevel::Error &&
                          StartsWith(l.text, "store: SetString 'big' failed: "));
    }
    if (!logged) _exit(13);
    if (store->GetInt("LN", -1) != 1) _exit(14);  // earlier data intact
    if (setrlimit(RLIMIT_FSIZE, &old) != 0) _exit(15);
    if (!store->SetInt("LN", 2) || store->GetInt("LN") != 2) _exit(16);
    if (store->HasKey("big")) _exit(17);
    store.reset();
    if (KeyValueStore::OpenFile(path)->GetInt("LN") != 2) _exit(18);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "child failed at check " << WEXITSTATUS(status);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

using engine::testing::FaultyFiles;
using engine::testing::TempDir;

// A save holding LN = 3, written and closed before any fault.
std::filesystem::path SaveWithProgress(const TempDir& dir) {
  const auto path = dir / "save.db";
  EXPECT_TRUE(KeyValueStore::OpenFile(path)->SetInt("LN", 3));
  return path;
}

std::vector<std::string> StoreLines(const LogCapture& log, LogLevel level) {
  std::vector<std::string> out;
  for (const LogLine& l : log.Lines())
    if (l.level == level && l.text.starts_with("store: ")) out.push_back(l.text);
  return out;
}

// A save that cannot be written still shows the progress, says so once, and fails writes
// with one line per kind and a count when it closes. Runs as root too: the faults come from
// the file layer, not from file modes.
TEST(KeyValueStoreFaults, AnUnwritableSaveOpensReadOnlyAndCountsItsFailures) {
  struct Case {
    const char* name;
    bool FaultyFiles::*fault;
    const char* cause;
  };
  const Case cases[] = {
      {"read-only file", &FaultyFiles::readOnlyFile, "(the file is read-only)"},
      {"read-only folder", &FaultyFiles::readOnlyFolder, "(unable to open database file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const auto path = SaveWithProgress(dir);
    FaultyFiles files;
    files.*c.fault = true;
    LogCapture log;
    auto store = KeyValueStore::OpenFile(path);
    ASSERT_FALSE(store->IsInMemory()) << ::testing::PrintToString(log.Texts());
    EXPECT_EQ(store->Path(), path);
    EXPECT_TRUE(store->IsReadOnly());
    EXPECT_EQ(store->GetInt("LN", -1), 3) << "the progress shows";
    const std::vector<std::string> warnings = StoreLines(log, LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].rfind("store: cannot write " + Quoted(path) + " " + c.cause, 0), 0u)
        << warnings[0];
    EXPECT_NE(warnings[0].find("opened it read-only: progress shows but is not saved"),
              std::string::npos);

    for (int i = 0; i < 50; ++i) {
      EXPECT_FALSE(store->SetInt("LN", i));
    }
    EXPECT_FALSE(store->DeleteKey("LN"));
    std::vector<std::string> errors = StoreLines(log, LogLevel::Error);
    ASSERT_EQ(errors.size(), 2u) << "one line per kind, not per write";
    EXPECT_TRUE(StartsWith(errors[0], "store: SetInt 'LN' failed: ")) << errors[0];
    EXPECT_TRUE(StartsWith(errors[1], "store: DeleteKey 'LN' failed: ")) << errors[1];

    store.reset();
    errors = StoreLines(log, LogLevel::Error);
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[2],
              "store: SetInt failed 49 more time(s) in this run: attempt to write a "
              "readonly database (" +
                  path.string() + ")");
  }
  // Without the fault the file is as it was and writable again.
  TempDir dir;
  const auto path = SaveWithProgress(dir);
  auto store = KeyValueStore::OpenFile(path);
  EXPECT_FALSE(store->IsReadOnly());
  EXPECT_TRUE(store->SetInt("LN", 4));
}

TEST(KeyValueStoreFaults, AFullDiskAtStartNamesTheSystemsError) {
  TempDir dir;
  FaultyFiles files;
  files.diskFull = true;
  LogCapture log;
  auto store = KeyValueStore::OpenFile(dir / "save.db");
  EXPECT_TRUE(store->IsInMemory()) << "nothing to show: the game runs from memory";
  const std::vector<std::string> errors = StoreLines(log, LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(StartsWith(errors[0], "store: cannot open " + Quoted(dir / "save.db"))) << errors[0];
  EXPECT_NE(errors[0].find("disk is full"), std::string::npos) << errors[0];
  EXPECT_GT(files.refusedWrites, 0);
}

TEST(KeyValueStoreFaults, AFullDiskDuringPlayFailsEachKindOnceAndRecovers) {
  TempDir dir;
  const auto path = SaveWithProgress(dir);
  FaultyFiles files;  // outlives the store, whose files it serves
  auto store = KeyValueStore::OpenFile(path);
  LogCapture log;
  files.diskFull = true;
  for (int i = 0; i < 20; ++i)
    EXPECT_FALSE(store->SetString("big" + std::to_string(i), std::string(64 * 1024, 'x')));
  EXPECT_EQ(store->GetInt("LN", -1), 3) << "earlier progress intact";
  EXPECT_FALSE(store->IsReadOnly()) << "a full disk is not a read-only store";
  files.diskFull = false;
  const std::vector<std::string> errors = StoreLines(log, LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(StartsWith(errors[0], "store: SetString 'big0' failed: ")) << errors[0];
  EXPECT_NE(errors[0].find("full"), std::string::npos) << errors[0];
  EXPECT_TRUE(store->SetInt("LN", 5)) << "room again";
  EXPECT_EQ(store->GetInt("LN"), 5);
}

}  // namespace
}  // namespace engine
