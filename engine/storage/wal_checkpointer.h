#pragma once
// WalCheckpointer: keeps the WAL checkpoints of one save file off the game's thread. SQLite's
// automatic checkpoint runs inside the commit that crosses its threshold, so one write in
// about a thousand would carry two fsyncs and the copying (3 to 12 ms on the frame). Instead
// the game's connection turns it off and tells the checkpointer the journal's size after each
// commit (Nudge, from its WAL hook); once kFrames pages have come in since the last fold, a
// thread of its own, on a connection of its own, folds them into the file (a passive
// checkpoint: it never waits for the game's writes, nor they for it).
//
// Folding leaves the journal file as it is. Starting it afresh (a restart) costs a write: the
// first commit into a restarted journal writes its header and fsyncs it, while it holds
// SQLite's write lock. SQLite restarts the journal in the first commit after a fold that took
// everything, so left alone a game write would pay that fsync after every fold. To keep it
// off the game's thread, the thread keeps a third connection "pinned": a read transaction
// begun at the journal's end just before each fold. The fold stops at the pin, and a commit
// may not restart a journal that a reader still uses, so the game's commits only append.
//
// So during play the journal grows by a page or two per commit; it is restarted by the
// thread (one small commit of its own, the row in "journal_restarts") when it reaches
// kRestartFrames pages (about 32 MiB, hours of play) and after the store's checkpoint at pause
// or quit emptied it (Release first drops the pin, which that checkpoint waits for). At those
// restarts a game write arriving in the same few milliseconds waits for the restart's fsync.
//
// Crash safety is SQLite's own: a checkpoint copies committed pages only and syncs the journal
// before and the file after; a killed thread leaves the journal in charge, as before.
//
// Thread use: Nudge, AskRestart, Release, TakeFailure and the destructor on the game's
// thread; the connections are the thread's alone.
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

struct sqlite3;

namespace engine {

class WalCheckpointer {
 public:
  /// New journal pages at which a checkpoint starts (SQLite's own automatic threshold).
  static constexpr int kFrames = 1000;
  /// Journal pages beyond which the thread starts the journal afresh during play.
  static constexpr int kRestartFrames = 8192;

  /// Opens the second connection to the file at `path` (already in WAL mode) and starts the
  /// thread. Empty, with `*code` set, when the connection cannot be opened.
  static std::unique_ptr<WalCheckpointer> Start(const std::string& path, int* code);
  ~WalCheckpointer();  ///< stops the thread (after the checkpoint it is running, if any)
  WalCheckpointer(const WalCheckpointer&) = delete;
  WalCheckpointer& operator=(const WalCheckpointer&) = delete;

  /// The journal holds `frames` pages after a commit. Costs two atomic loads unless kFrames
  /// have come in since the last fold.
  void Nudge(int frames);
  /// Asks for a journal restart (after a checkpoint of the game's own emptied it).
  void AskRestart();
  /// Drops the pin, for a checkpoint of the game's own that waits for every reader; blocks
  /// until the thread has (at most one fold's time).
  void Release();
  /// The first failure (an SQLite extended result code) since the last call, or 0.
  int TakeFailure() { return failure_.exchange(0); }
  /// Blocks until nothing is asked for or running (tests).
  void WaitIdle();
  /// Times the thread folded the whole journal and started it afresh, since Start.
  int restarts() const { return restarts_.load(); }

  /// The small commit that starts an emptied journal afresh (its header written and synced),
  /// on connection `db`. An SQLite result code.
  static int RestartJournal(sqlite3* db);

  /// A busy handler for the game's connection: waits in steps of tens of microseconds, for at
  /// most `ctx` (an int, milliseconds). Install with sqlite3_busy_handler.
  static int SpinBusyHandler(void* ctx, int attempts);

 private:
  WalCheckpointer(sqlite3* db, sqlite3* pin);
  void Run();
  void Fail(int code);
  // Thread only: the pin's read transaction, a passive fold, a restart.
  void Pin();
  void Unpin();
  bool Fold(int* logFrames);
  bool Restart();
  /// The thread connection's WAL hook: how many pages its last commit left in the journal.
  static int OnOwnCommit(void* self, sqlite3* db, const char* name, int frames);

  sqlite3* db_;   // the thread's own connection: folds and restarts
  sqlite3* pin_;  // the thread's reader that holds the journal's end
  bool pinned_ = false;
  int lastFrames_ = 0;  // thread only
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  bool wanted_ = false;   // a checkpoint is asked for
  bool restart_ = false;  // a restart alone is asked for
  bool busy_ = false;     // the thread is working
  bool stop_ = false;
  bool release_ = false;            // the game's thread waits for the pin to go
  std::atomic<bool> asked_{false};  // Nudge's cheap test: wanted_ without the mutex
  std::atomic<int> failure_{0};
  std::atomic<int> restarts_{0};
  std::atomic<int> folded_{0};  // journal pages in the file after the last fold
  std::thread thread_;
};

}  // namespace engine
