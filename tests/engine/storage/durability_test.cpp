// A process killed in the middle of writing keeps every write whose setter returned, and the
// file never holds half a value.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "engine/storage/key_value_store.h"
#include "temp_dir.h"

namespace engine {
namespace {

using engine::testing::TempDir;

// Large enough that one text value spans several database pages.
constexpr size_t kPadding = 20000;

std::string TextFor(int32_t i) {
  return std::to_string(i) + ":" + std::string(kPadding, static_cast<char>('a' + i % 26));
}

// Reads exactly one int from the pipe; false at end of file.
bool ReadMarker(int fd, int32_t* out) {
  char* dst = reinterpret_cast<char*>(out);
  size_t got = 0;
  while (got < sizeof *out) {
    ssize_t n = read(fd, dst + got, sizeof *out - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got += static_cast<size_t>(n);
  }
  return true;
}

// The child: open the store, then for ever write counter = i and text = TextFor(i), and
// report i on the pipe after both setters returned. Never returns.
[[noreturn]] void WriterChild(const std::filesystem::path& path, int fd) {
  auto store = KeyValueStore::OpenFile(path);
  if (store->IsInMemory()) _exit(2);
  int32_t i = store->GetInt("counter", 0);
  for (;;) {
    ++i;
    if (!store->SetInt("counter", i)) _exit(3);
    if (!store->SetString("text", TextFor(i))) _exit(3);
    if (write(fd, &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(4);
  }
}

TEST(KeyValueStoreDurability, KilledWriterKeepsEveryReturnedWrite) {
  TempDir dir;
  const auto path = dir / "save.db";
  int32_t lastReported = 0;

  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      WriterChild(path, fds[1]);
    }
    close(fds[1]);

    // Let the child get well into its loop, then kill it between two arbitrary instructions.
    const int wanted = 150 + 61 * round;
    int32_t marker = 0;
    for (int n = 0; n < wanted; ++n) {
      ASSERT_TRUE(ReadMarker(fds[0], &marker)) << "the writer stopped early";
      EXPECT_EQ(marker, lastReported + 1);
      lastReported = marker;
    }
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    while (ReadMarker(fds[0], &marker))
      lastReported = marker;  // written before the kill
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);

    auto store = KeyValueStore::OpenFile(path);
    ASSERT_FALSE(store->IsInMemory());
    const int32_t counter = store->GetInt("counter", -1);
    EXPECT_GE(counter, lastReported);
    EXPECT_LE(counter, lastReported + 1);  // at most the one write in flight at the kill

    // The text is whole: its number is the counter or the one before, and all its padding
    // belongs to that number.
    const std::string text = store->GetString("text");
    const size_t colon = text.find(':');
    ASSERT_NE(colon, std::string::npos) << "text is " << text.substr(0, 40);
    const int32_t textNumber = std::stoi(text.substr(0, colon));
    EXPECT_TRUE(textNumber == counter || textNumber == counter - 1) << textNumber;
    EXPECT_EQ(text, TextFor(textNumber));
    lastReported = counter;  // the next child continues from the stored value
  }
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// Going to the background folds the journal into the file: the file alone then holds every
// write, as a copy of just the save file shows.
TEST(KeyValueStoreDurability, CheckpointLeavesEveryWriteInTheFileItself) {
  engine::testing::TempDir dir;
  auto store = KeyValueStore::OpenFile(dir / "save.db");
  for (int i = 0; i < 50; ++i)
    ASSERT_TRUE(store->SetInt("k" + std::to_string(i), i));
  ASSERT_GT(std::filesystem::file_size(dir / "save.db-wal"), 0u) << "writes wait in the journal";
  ASSERT_TRUE(store->Checkpoint());
  // The journal is emptied; the checkpoint thread may already have started it afresh with its
  // one small commit, which holds no value.
  EXPECT_LE(std::filesystem::file_size(dir / "save.db-wal"), 32u + 4 * (24 + 4096));

  std::filesystem::copy_file(dir / "save.db", dir / "copy.db");
  auto copy = KeyValueStore::OpenFile(dir / "copy.db");
  EXPECT_EQ(copy->GetInt("k49", -1), 49);
  EXPECT_TRUE(KeyValueStore::OpenInMemory()->Checkpoint()) << "nothing to fold";
}

}  // namespace
}  // namespace engine
