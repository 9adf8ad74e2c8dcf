#include "engine/storage/sqlite_backend.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "engine/log/log.h"
#include "engine/storage/wal_checkpointer.h"

namespace engine {

namespace storage_detail {
void DbCloser::operator()(sqlite3* db) const {
  sqlite3_close_v2(db);
}
void StmtFinalizer::operator()(sqlite3_stmt* stmt) const {
  sqlite3_finalize(stmt);
}
}  // namespace storage_detail

namespace {

namespace fs = std::filesystem;
using storage_detail::DbHandle;
using storage_detail::Statement;

// One table; the value column has no declared type, so each value keeps the storage class it
// was written with (INTEGER or TEXT) and a read can tell the two apart.
// journal_restarts holds one row that the checkpoint thread rewrites to start the journal
// afresh (wal_checkpointer.h); it is no part of the values.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS journal_restarts (id INTEGER PRIMARY KEY, n INTEGER NOT NULL)";

// Milliseconds a write waits for another connection (the checkpoint thread's journal restart,
// a tool reading the save) to let go of the lock.
const int kBusyTimeoutMs = 250;

bool IsCorruptCode(int code) {
  int primary = code & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Binds text without ever binding SQL NULL: an empty string_view may carry a null pointer.
int BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
  return sqlite3_bind_text64(stmt, index, text.data() != nullptr ? text.data() : "", text.size(),
                             SQLITE_STATIC, SQLITE_UTF8);
}

// Resets a kept statement when a call is done with it, also on early returns.
struct StmtUse {
  sqlite3_stmt* stmt;
  ~StmtUse() {
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
  }
};

// A multi-line SQLite report as one short log-friendly line.
std::string OneLine(std::string_view text) {
  constexpr size_t kMax = 160;
  std::string out;
  for (char c : text) {
    if (out.size() >= kMax) return out + " ...";
    if (c == '\n') {
      out += "; ";
    } else {
      out += c;
    }
  }
  return out;
}

// SQLite's message for the connection's last error, with the system's error when it has one
// (a read-only refusal carries none worth naming).
std::string ErrorText(sqlite3* db, int code) {
  std::string message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code);
  if (int err = db != nullptr ? sqlite3_system_errno(db) : 0;
      err != 0 && (code & 0xff) != SQLITE_READONLY) {
    message += fmt::format(" [{}]", std::strerror(err));
  }
  return message;
}

// "file:" URI of a path, every byte outside the unreserved set and '/' percent-encoded.
std::string FileUri(const fs::path& path) {
  std::string uri = "file:";
  for (unsigned char c : fs::absolute(path).string()) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      uri += static_cast<char>(c);
    } else {
      uri += fmt::format("%{:02X}", c);
    }
  }
  return uri;
}

std::string SidecarName(const fs::path& db, const char* suffix) {
  return db.string() + suffix;
}

bool Exists(const fs::path& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

// Renames without ever replacing an existing file. RENAME_NOREPLACE where the file system
// supports it; elsewhere a check just before the rename (single process, so no race to speak of).
bool RenameNoReplace(const fs::path& from, const fs::path& to, std::string* error) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) {
    *error = std::strerror(errno);
    return false;
  }
  if (Exists(to)) {
    *error = "target exists";
    return false;
  }
  std::error_code ec;
  fs::rename(from, to, ec);
  if (ec) *error = ec.message();
  return !ec;
}

// Moves a broken save (and its WAL, which belongs to it) to "<path>.corrupt-<N>" with the
// first N for which no such file exists. The -shm index is derived data and is removed.
bool MoveAside(const fs::path& path, fs::path* aside, std::string* error) {
  for (int n = 1; n < 100000; ++n) {
    fs::path candidate = path.string() + ".corrupt-" + std::to_string(n);
    if (Exists(candidate) || Exists(SidecarName(candidate, "-wal")) ||
        Exists(SidecarName(candidate, "-shm"))) {
      continue;
    }
    if (!RenameNoReplace(path, candidate, error)) {
      if (Exists(candidate)) continue;  // appeared between the check and the rename
      return false;
    }
    *aside = candidate;
    std::string walError;
    fs::path wal = SidecarName(path, "-wal");
    if (Exists(wal) && !RenameNoReplace(wal, SidecarName(candidate, "-wal"), &walError)) {
      log::Warning("store: could not move '{}' aside ({}); removing it", wal.string(), walError);
      std::error_code ec;
      fs::remove(wal, ec);
    }
    std::error_code ec;
    fs::remove(SidecarName(path, "-shm"), ec);
    return true;
  }
  *error = "no free name";
  return false;
}

}  // namespace

SqliteBackend::~SqliteBackend() {
  checkpointer_.reset();  // its connection closes before the game's, which is the last
}

int SqliteBackend::OnCommit(void* self, sqlite3* /*db*/, const char* /*name*/, int frames) {
  static_cast<SqliteBackend*>(self)->checkpointer_->Nudge(frames);
  return SQLITE_OK;
}

void SqliteBackend::StartCheckpointer(const fs::path& path) {
#ifdef __EMSCRIPTEN__
  // The web build has no threads: SQLite checkpoints inside the writes, which only reach the
  // page's memory (the page hands the files to the browser's storage after the frame).
  (void)path;
  return;
#endif
  int code = SQLITE_OK;
  checkpointer_ = WalCheckpointer::Start(path.string(), &code);
  if (!checkpointer_) {
    log::Warning("store: no checkpoint thread for '{}' ({}); SQLite checkpoints inside the writes",
                 path.string(), sqlite3_errstr(code));
    return;
  }
  sqlite3_wal_autocheckpoint(db_.get(), 0);
  sqlite3_wal_hook(db_.get(), &SqliteBackend::OnCommit, this);
  // A fresh or emptied journal's first commit syncs its header: pay it here, at the start.
  if (const int rc = WalCheckpointer::RestartJournal(db_.get()); rc != SQLITE_OK) {
    log::Warning("store: cannot start the journal of '{}' afresh ({})", path.string(),
                 ErrorText(db_.get(), rc));
  }
}

bool SqliteBackend::Prepare(const char* sql, Statement* out, std::string* error) {
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v3(db_.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
  out->reset(raw);
  if (rc != SQLITE_OK) {
    *error = sqlite3_errmsg(db_.get());
    return false;
  }
  return true;
}

void SqliteBackend::Reset() {
  checkpointer_.reset();
  get_.reset();
  set_.reset();
  delete_.reset();
  deleteAll_.reset();
  begin_.reset();
  commit_.reset();
  rollback_.reset();
  db_.reset();
}

SqliteBackend::OpenResult SqliteBackend::Open(const std::string& target, int flags, bool readOnly,
                                              std::string* error) {
  Reset();
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(target.c_str(), &raw, flags, nullptr);
  db_.reset(raw);
  if (rc != SQLITE_OK) {
    *error = ErrorText(raw, rc);
    Reset();
    return IsCorruptCode(rc) ? OpenResult::Corrupt : OpenResult::Failed;
  }
  sqlite3_extended_result_codes(db_.get(), 1);
  sqlite3_busy_handler(db_.get(), &WalCheckpointer::SpinBusyHandler,
                       const_cast<int*>(&kBusyTimeoutMs));

  auto fail = [&](int code) {
    *error = ErrorText(db_.get(), code);
    Reset();
    return IsCorruptCode(code) ? OpenResult::Corrupt : OpenResult::Failed;
  };
  // The first statement reads the file header, so a file that is no database fails here.
  if (!readOnly) {
    Statement mode;
    if (!Prepare("PRAGMA journal_mode=WAL", &mode, error)) return fail(sqlite3_errcode(db_.get()));
    rc = sqlite3_step(mode.get());
    if (rc != SQLITE_ROW) return fail(rc);
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(mode.get(), 0));
    const std::string got = text != nullptr ? text : "";
    if (got != "wal" && got != "memory") {
      log::Warning("store: WAL journal not available for '{}', using '{}'", target, got);
    }
    mode.reset();
    rc = sqlite3_exec(db_.get(), "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
  }

  // quick_check reads every page once: cheap for a save file, and it finds broken b-trees
  // at start rather than in the middle of play.
  {
    Statement check;
    if (!Prepare("PRAGMA quick_check", &check, error)) return fail(sqlite3_errcode(db_.get()));
    rc = sqlite3_step(check.get());
    if (rc != SQLITE_ROW) return fail(rc);
    const char* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
    if (verdict == nullptr || std::strcmp(verdict, "ok") != 0) {
      *error = "quick_check: " + OneLine(verdict != nullptr ? verdict : "no verdict");
      Reset();
      return OpenResult::Corrupt;
    }
  }

  if (!readOnly) {
    rc = sqlite3_exec(db_.get(), kSchema, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
  }
  const char* upsert =
      "INSERT INTO kv(key, value) VALUES(?1, ?2) "
      "ON CONFLICT(key) DO UPDATE SET value = excluded.value";
  if (!Prepare("SELECT value FROM kv WHERE key = ?1", &get_, error) ||
      !Prepare(upsert, &set_, error) ||
      !Prepare("DELETE FROM kv WHERE key = ?1", &delete_, error) ||
      !Prepare("DELETE FROM kv", &deleteAll_, error) || !Prepare("BEGIN", &begin_, error) ||
      !Prepare("COMMIT", &commit_, error) || !Prepare("ROLLBACK", &rollback_, error)) {
    return fail(sqlite3_errcode(db_.get()));
  }
  // SQLite opens a file it may not write read-only without saying so; ask it.
  readOnly_ = readOnly || sqlite3_db_readonly(db_.get(), "main") == 1;
  return OpenResult::Ok;
}

SqliteBackend::OpenResult SqliteBackend::OpenImmutable(const fs::path& path, std::string* error) {
  return Open(FileUri(path) + "?immutable=1",
              SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE,
              true, error);
}

std::unique_ptr<SqliteBackend> SqliteBackend::OpenInMemory(std::string* error) {
  std::unique_ptr<SqliteBackend> backend(new SqliteBackend());
  backend->inMemory_ = true;
  if (backend->Open(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                    false, error) != OpenResult::Ok) {
    return nullptr;
  }
  return backend;
}

SqliteBackend::Opened SqliteBackend::OpenFile(const fs::path& path, bool readOnly) {
  if (!readOnly && path.has_parent_path()) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);  // a failure shows as a failed open below
  }
  const int flags = SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE |
                    (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);

  std::unique_ptr<SqliteBackend> backend(new SqliteBackend());
  std::string error;
  OpenResult result = backend->Open(path.string(), flags, readOnly, &error);
  if (result == OpenResult::Corrupt) {
    if (readOnly) {
      log::Error("store: '{}' is not a valid save database ({}); using an in-memory store",
                 path.string(), error);
      return {};
    }
    fs::path aside;
    std::string moveError;
    if (!MoveAside(path, &aside, &moveError)) {
      log::Error(
          "store: '{}' is not a valid save database ({}) and could not be moved aside ({}); "
          "using an in-memory store, progress will not be saved",
          path.string(), error, moveError);
      return {};
    }
    log::Warning(
        "store: '{}' is not a valid save database ({}); moved it to '{}' and started "
        "a fresh store",
        path.string(), error, aside.string());
    result = backend->Open(path.string(), flags, readOnly, &error);
  }
  if (result != OpenResult::Ok && !readOnly && Exists(path)) {
    // The save is there but cannot be written (its folder or the file is read-only, the disk
    // is full): show the progress read-only rather than none.
    std::string readError;
    const int readFlags = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
    if (backend->Open(path.string(), readFlags, true, &readError) == OpenResult::Ok ||
        backend->OpenImmutable(path, &readError) == OpenResult::Ok) {
      log::Warning(
          "store: cannot write '{}' ({}); opened it read-only: progress shows but is not saved",
          path.string(), error);
      return {std::move(backend), true};
    }
  }
  if (result != OpenResult::Ok) {
    log::Error("store: cannot open '{}' ({}); using an in-memory store, progress will not be saved",
               path.string(), error);
    return {};
  }
  if (!readOnly && backend->readOnly_) {
    log::Warning(
        "store: cannot write '{}' (the file is read-only); opened it read-only: progress shows "
        "but is not saved",
        path.string());
  }
  const bool writesFail = backend->readOnly_;
  if (!writesFail) backend->StartCheckpointer(path);
  return {std::move(backend), writesFail};
}

StoreBackend::Code SqliteBackend::Read(std::string_view key, Held* held, std::string* text) {
  *held = Held{};
  StmtUse use{get_.get()};
  BindText(get_.get(), 1, key);
  const int rc = sqlite3_step(get_.get());
  if (rc == SQLITE_DONE) return kOk;
  if (rc != SQLITE_ROW) return rc;
  sqlite3_stmt* row = get_.get();
  switch (sqlite3_column_type(row, 0)) {
    case SQLITE_INTEGER:
      held->type = Type::Integer;
      held->integer = sqlite3_column_int64(row, 0);
      break;
    case SQLITE_FLOAT:
      held->type = Type::Real;
      held->real = sqlite3_column_double(row, 0);
      break;
    case SQLITE_TEXT:
      held->type = Type::Text;
      if (text != nullptr) {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
        text->assign(bytes, static_cast<size_t>(sqlite3_column_bytes(row, 0)));
      }
      held->bytes = sqlite3_column_bytes(row, 0);
      break;
    case SQLITE_BLOB:
      held->type = Type::Blob;
      held->bytes = sqlite3_column_bytes(row, 0);
      break;
    default:
      held->type = Type::Null;
  }
  return kOk;
}

StoreBackend::Code SqliteBackend::Run(sqlite3_stmt* stmt) {
  const int rc = sqlite3_step(stmt);
  return rc == SQLITE_DONE ? kOk : rc;
}

StoreBackend::Code SqliteBackend::WriteInt(std::string_view key, int64_t value) {
  StmtUse use{set_.get()};
  BindText(set_.get(), 1, key);
  sqlite3_bind_int64(set_.get(), 2, value);
  return Run(set_.get());
}

StoreBackend::Code SqliteBackend::WriteText(std::string_view key, std::string_view value) {
  StmtUse use{set_.get()};
  BindText(set_.get(), 1, key);
  BindText(set_.get(), 2, value);
  return Run(set_.get());
}

StoreBackend::Code SqliteBackend::Erase(std::string_view key) {
  StmtUse use{delete_.get()};
  BindText(delete_.get(), 1, key);
  return Run(delete_.get());
}

StoreBackend::Code SqliteBackend::EraseAll() {
  StmtUse use{deleteAll_.get()};
  return Run(deleteAll_.get());
}

StoreBackend::Code SqliteBackend::List(std::vector<std::pair<std::string, std::string>>* out) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db_.get(), "SELECT key, CAST(value AS TEXT) FROM kv ORDER BY key", -1,
                         &raw, nullptr) != SQLITE_OK) {
    return sqlite3_extended_errcode(db_.get());
  }
  Statement stmt(raw);
  int rc = SQLITE_OK;
  while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
    const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0));
    const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 1));
    out->emplace_back(key ? key : "", value ? value : "");
  }
  return rc == SQLITE_DONE ? kOk : rc;
}

StoreBackend::Code SqliteBackend::Begin() {
  StmtUse use{begin_.get()};
  return Run(begin_.get());
}

StoreBackend::Code SqliteBackend::Commit() {
  StmtUse use{commit_.get()};
  return Run(commit_.get());
}

void SqliteBackend::Rollback() {
  // Some failures (a full disk, an I/O error) end the transaction themselves.
  if (sqlite3_get_autocommit(db_.get()) != 0) return;
  StmtUse use{rollback_.get()};
  sqlite3_step(rollback_.get());
}

StoreBackend::Code SqliteBackend::Checkpoint() {
  if (inMemory_ || readOnly_) return kOk;
  if (checkpointer_) checkpointer_->Release();  // its reader would make this wait
  const int rc =
      sqlite3_wal_checkpoint_v2(db_.get(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  // The emptied journal's next commit writes and syncs its header: the thread's, not a game's.
  if (rc == SQLITE_OK && checkpointer_) checkpointer_->AskRestart();
  return rc == SQLITE_OK ? kOk : rc;
}

void SqliteBackend::WaitForCheckpoints() {
  if (checkpointer_) checkpointer_->WaitIdle();
}

int SqliteBackend::JournalRestarts() const {
  return checkpointer_ ? checkpointer_->restarts() : 0;
}

StoreBackend::Code SqliteBackend::TakeBackgroundFailure() {
  return checkpointer_ ? checkpointer_->TakeFailure() : kOk;
}

std::string SqliteBackend::Describe(Code code) {
  return ErrorText(db_.get(), code);
}

std::string SqliteBackend::CodeName(Code code) {
  return sqlite3_errstr(code);
}

}  // namespace engine
