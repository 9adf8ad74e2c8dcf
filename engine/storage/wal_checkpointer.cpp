#include "engine/storage/wal_checkpointer.h"

#include <sqlite3.h>
#include <time.h>

#include <chrono>

namespace engine {

namespace {

// How long the thread's connection waits for the game's write lock (a game write holds it for
// tens of microseconds).
constexpr int kThreadBusyMs = 2000;
// After a checkpoint that could not fold the whole journal (the game wrote meanwhile, another
// process reads an old snapshot, or it failed), the thread tries again after this pause.
constexpr auto kRetryPause = std::chrono::milliseconds(100);

// Journal pages after a restart commit that did start the journal afresh (the row's page, and
// room for a b-tree page or two).
constexpr int kRestartedFrames = 4;

constexpr const char* kRestart =
    "INSERT INTO journal_restarts(id, n) VALUES(1, 1) ON CONFLICT(id) DO UPDATE SET n = n + 1";

}  // namespace

int WalCheckpointer::RestartJournal(sqlite3* db) {
  return sqlite3_exec(db, kRestart, nullptr, nullptr, nullptr);
}

int WalCheckpointer::SpinBusyHandler(void* ctx, int attempts) {
  using Clock = std::chrono::steady_clock;
  thread_local Clock::time_point start;
  if (attempts == 0) start = Clock::now();
  const int limitMs = *static_cast<const int*>(ctx);
  if (Clock::now() - start > std::chrono::milliseconds(limitMs)) return 0;
  const timespec step{0, 20'000};  // 20 µs
  nanosleep(&step, nullptr);
  return 1;
}

namespace {

sqlite3* OpenConnection(const std::string& path, int* code) {
  sqlite3* db = nullptr;
  *code =
      sqlite3_open_v2(path.c_str(), &db,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE, nullptr);
  if (*code == SQLITE_OK) {
    *code = sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
  }
  if (*code != SQLITE_OK) {
    sqlite3_close_v2(db);
    return nullptr;
  }
  static const int kLimit = kThreadBusyMs;
  sqlite3_busy_handler(db, &WalCheckpointer::SpinBusyHandler, const_cast<int*>(&kLimit));
  // These connections never checkpoint by themselves.
  sqlite3_wal_autocheckpoint(db, 0);
  return db;
}

}  // namespace

std::unique_ptr<WalCheckpointer> WalCheckpointer::Start(const std::string& path, int* code) {
  sqlite3* db = OpenConnection(path, code);
  if (db == nullptr) return nullptr;
  sqlite3* pin = OpenConnection(path, code);
  if (pin == nullptr) {
    sqlite3_close_v2(db);
    return nullptr;
  }
  std::unique_ptr<WalCheckpointer> checkpointer(new WalCheckpointer(db, pin));
  sqlite3_wal_hook(db, &WalCheckpointer::OnOwnCommit, checkpointer.get());
  checkpointer->thread_ = std::thread([self = checkpointer.get()] { self->Run(); });
  return checkpointer;
}

int WalCheckpointer::OnOwnCommit(void* self, sqlite3* /*db*/, const char* /*name*/, int frames) {
  static_cast<WalCheckpointer*>(self)->lastFrames_ = frames;
  return SQLITE_OK;
}

WalCheckpointer::WalCheckpointer(sqlite3* db, sqlite3* pin) : db_(db), pin_(pin) {}

WalCheckpointer::~WalCheckpointer() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
  thread_.join();
  Unpin();
  sqlite3_close_v2(pin_);
  sqlite3_close_v2(db_);
}

void WalCheckpointer::Nudge(int frames) {
  if (frames - folded_.load(std::memory_order_relaxed) < kFrames ||
      asked_.load(std::memory_order_relaxed))
    return;
  asked_.store(true, std::memory_order_relaxed);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    wanted_ = true;
  }
  wake_.notify_one();
}

void WalCheckpointer::AskRestart() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    restart_ = true;
  }
  wake_.notify_one();
}

void WalCheckpointer::Release() {
  std::unique_lock<std::mutex> lock(mutex_);
  release_ = true;
  wake_.notify_one();
  idle_.wait(lock, [this] { return !release_; });
}

void WalCheckpointer::WaitIdle() {
  std::unique_lock<std::mutex> lock(mutex_);
  idle_.wait(lock, [this] { return !wanted_ && !restart_ && !busy_; });
}

void WalCheckpointer::Fail(int code) {
  int none = 0;
  failure_.compare_exchange_strong(none, code);
}

void WalCheckpointer::Pin() {
  Unpin();
  // A read transaction that has read something holds its place in the journal until COMMIT.
  int rc =
      sqlite3_exec(pin_, "BEGIN; SELECT count(*) FROM journal_restarts", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    Fail(rc);
    sqlite3_exec(pin_, "ROLLBACK", nullptr, nullptr, nullptr);
    return;
  }
  pinned_ = true;
}

void WalCheckpointer::Unpin() {
  if (!pinned_) return;
  sqlite3_exec(pin_, "COMMIT", nullptr, nullptr, nullptr);
  pinned_ = false;
}

bool WalCheckpointer::Fold(int* logFrames) {
  int folded = 0;
  const int rc =
      sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, logFrames, &folded);
  if (rc != SQLITE_OK) {
    if ((rc & 0xff) != SQLITE_BUSY) Fail(rc);
    return false;
  }
  folded_.store(folded, std::memory_order_relaxed);
  return true;
}

bool WalCheckpointer::Restart() {
  Unpin();  // the restart needs the whole journal folded, the pinned pages too
  int logFrames = 0;
  bool restarted = false;
  if (Fold(&logFrames)) {
    // When the game wrote after the fold, this commit only appends: tried again later.
    lastFrames_ = 0;
    if (const int rc = RestartJournal(db_); rc != SQLITE_OK) Fail(rc);
    restarted = lastFrames_ > 0 && lastFrames_ <= kRestartedFrames;
  }
  if (restarted) {
    folded_.store(0, std::memory_order_relaxed);
    restarts_.fetch_add(1);
  }
  Pin();
  return restarted;
}

void WalCheckpointer::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || wanted_ || restart_ || release_; });
    if (stop_) return;
    if (release_) {
      // The game's own checkpoint empties the journal next: no reader may hold it.
      Unpin();
      release_ = false;
      idle_.notify_all();
      continue;
    }
    const bool checkpoint = wanted_;
    bool restart = restart_;
    wanted_ = false;
    restart_ = false;
    busy_ = true;
    lock.unlock();

    bool done = true;
    if (checkpoint && !restart) {
      // Pinned at the journal's end, the fold stops there, and the game's next commit finds
      // pages it may not overwrite: it appends instead of restarting the journal.
      Pin();
      int logFrames = 0;
      done = Fold(&logFrames);
      restart = done && logFrames >= kRestartFrames;
    }
    if (restart) done = Restart();
    asked_.store(false, std::memory_order_relaxed);

    lock.lock();
    busy_ = false;
    if (done) {
      idle_.notify_all();
    } else {
      // Still to do: tried again after a pause (WaitIdle sees it pending meanwhile).
      wanted_ = true;
      restart_ = restart;
      wake_.wait_for(lock, kRetryPause, [this] { return stop_ || release_; });
    }
  }
}

}  // namespace engine
