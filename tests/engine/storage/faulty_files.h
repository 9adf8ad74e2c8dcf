#pragma once
// FaultyFiles: a file layer under SQLite (a VFS over the system's) that turns the faults a save
// meets in the field into switches, so tests reach them also when running as root, where file
// modes stop nothing. While an instance lives it is SQLite's default file layer.
//
//   FaultyFiles files;
//   files.readOnlyFile = true;   // the save file cannot be written
//   auto store = KeyValueStore::OpenFile(path);
#include <atomic>
#include <cerrno>
#include <thread>

namespace engine::testing {

class FaultyFiles {
 public:
  FaultyFiles();
  ~FaultyFiles();
  FaultyFiles(const FaultyFiles&) = delete;
  FaultyFiles& operator=(const FaultyFiles&) = delete;

  /// The database file opens read-only whatever is asked, as the system does for a file
  /// without write permission.
  bool readOnlyFile = false;
  /// Nothing new can be created in the folder: a missing journal or WAL file does not open
  /// and the WAL index cannot be mapped. The save file itself opens as asked.
  bool readOnlyFolder = false;
  /// Every write and truncation fails as on a full disk (SQLITE_FULL, errno ENOSPC).
  bool diskFull = false;

  /// Writes refused so far.
  int refusedWrites = 0;
  /// Syncs (fsync) of any of the store's files so far, by the thread that asked: the thread
  /// that made this object (the game's, in a test) or any other (the checkpoint thread).
  std::atomic<int> syncsHere{0};
  std::atomic<int> syncsElsewhere{0};
  const std::thread::id maker = std::this_thread::get_id();
};

}  // namespace engine::testing
