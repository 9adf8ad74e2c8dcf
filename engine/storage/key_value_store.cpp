#include "engine/storage/key_value_store.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <system_error>

#include "engine/log/log.h"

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
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID";

// Milliseconds a write waits for another process (a tool reading the save) to let go.
constexpr int kBusyTimeoutMs = 250;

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

// What a value of the wrong storage class holds, for the log line.
std::string StoredKind(sqlite3_stmt* stmt, int type) {
  switch (type) {
    case SQLITE_INTEGER:
      return fmt::format("the integer {}", sqlite3_column_int64(stmt, 0));
    case SQLITE_FLOAT:
      return fmt::format("the real number {}", sqlite3_column_double(stmt, 0));
    case SQLITE_TEXT:
      return "text";
    case SQLITE_BLOB:
      return fmt::format("a blob of {} bytes", sqlite3_column_bytes(stmt, 0));
    default:
      return "NULL";
  }
}

}  // namespace

KeyValueStore::~KeyValueStore() {
  ReportErrorCounts();
}

bool KeyValueStore::Prepare(const char* sql, Statement* out, std::string* error) {
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v3(db_.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
  out->reset(raw);
  if (rc != SQLITE_OK) {
    *error = sqlite3_errmsg(db_.get());
    return false;
  }
  return true;
}

void KeyValueStore::Reset() {
  get_.reset();
  set_.reset();
  delete_.reset();
  deleteAll_.reset();
  db_.reset();
}

KeyValueStore::OpenResult KeyValueStore::Open(const std::string& target, int flags, bool readOnly,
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
  sqlite3_busy_timeout(db_.get(), kBusyTimeoutMs);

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
      !Prepare("DELETE FROM kv", &deleteAll_, error)) {
    return fail(sqlite3_errcode(db_.get()));
  }
  // SQLite opens a file it may not write read-only without saying so; ask it.
  readOnly_ = readOnly || sqlite3_db_readonly(db_.get(), "main") == 1;
  return OpenResult::Ok;
}

KeyValueStore::OpenResult KeyValueStore::OpenImmutable(const fs::path& path, std::string* error) {
  return Open(FileUri(path) + "?immutable=1",
              SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE,
              true, error);
}

std::unique_ptr<KeyValueStore> KeyValueStore::OpenInMemory() {
  std::unique_ptr<KeyValueStore> store(new KeyValueStore());
  std::string error;
  if (store->Open(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                  false, &error) != OpenResult::Ok) {
    // Only out-of-memory gets here; the store stays usable: reads fall back, writes fail.
    log::Error("store: cannot create an in-memory store ({})", error);
  }
  return store;
}

std::unique_ptr<KeyValueStore> KeyValueStore::OpenFile(const fs::path& path, Access access) {
  if (path.empty()) {
    log::Error("store: no save file given; using an in-memory store, progress will not be saved");
    return OpenInMemory();
  }
  const bool readOnly = access == Access::ReadOnly;
  if (!readOnly && path.has_parent_path()) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);  // a failure shows as a failed open below
  }
  const int flags = SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE |
                    (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);

  std::unique_ptr<KeyValueStore> store(new KeyValueStore());
  std::string error;
  OpenResult result = store->Open(path.string(), flags, readOnly, &error);
  if (result == OpenResult::Corrupt) {
    if (readOnly) {
      log::Error("store: '{}' is not a valid save database ({}); using an in-memory store",
                 path.string(), error);
      return OpenInMemory();
    }
    fs::path aside;
    std::string moveError;
    if (!MoveAside(path, &aside, &moveError)) {
      log::Error(
          "store: '{}' is not a valid save database ({}) and could not be moved aside ({}); "
          "using an in-memory store, progress will not be saved",
          path.string(), error, moveError);
      return OpenInMemory();
    }
    log::Warning(
        "store: '{}' is not a valid save database ({}); moved it to '{}' and started "
        "a fresh store",
        path.string(), error, aside.string());
    result = store->Open(path.string(), flags, readOnly, &error);
  }
  if (result != OpenResult::Ok && !readOnly && Exists(path)) {
    // The save is there but cannot be written (its folder or the file is read-only, the disk
    // is full): show the progress read-only rather than none.
    std::string readError;
    const int readFlags = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
    if (store->Open(path.string(), readFlags, true, &readError) == OpenResult::Ok ||
        store->OpenImmutable(path, &readError) == OpenResult::Ok) {
      log::Warning(
          "store: cannot write '{}' ({}); opened it read-only: progress shows but is not saved",
          path.string(), error);
      store->path_ = path;
      return store;
    }
  }
  if (result != OpenResult::Ok) {
    log::Error("store: cannot open '{}' ({}); using an in-memory store, progress will not be saved",
               path.string(), error);
    return OpenInMemory();
  }
  store->path_ = path;
  if (!readOnly && store->readOnly_) {
    log::Warning(
        "store: cannot write '{}' (the file is read-only); opened it read-only: progress shows "
        "but is not saved",
        path.string());
  }
  return store;
}

fs::path KeyValueStore::DefaultPath(std::string_view appFolder,
                                    const std::function<fs::path()>& platformFolder) {
  fs::path dir;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  if (xdg != nullptr && fs::path(xdg).is_absolute()) {
    dir = fs::path(xdg) / fs::path(appFolder);
  } else if (home != nullptr && *home != '\0') {
    dir = fs::path(home) / ".local" / "share" / fs::path(appFolder);
  } else if (fs::path platform = platformFolder ? platformFolder() : fs::path();
             !platform.empty()) {
    dir = platform;  // already the app's own folder
  } else {
    const passwd* pw = getpwuid(getuid());
    const fs::path base = pw != nullptr && pw->pw_dir != nullptr
                              ? fs::path(pw->pw_dir) / ".local" / "share"
                              : fs::current_path();
    dir = base / fs::path(appFolder);
  }
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) log::Error("store: cannot create the save folder '{}' ({})", dir.string(), ec.message());
  return dir / "save.db";
}

bool KeyValueStore::FirstOfKind(std::string_view what, int code) {
  for (ErrorKind& kind : errors_) {
    if (kind.code == code && kind.what == what) {
      ++kind.count;
      return false;
    }
  }
  errors_.push_back({std::string(what), code, 1});
  return true;
}

void KeyValueStore::ReportErrorCounts() {
  const std::string where = IsInMemory() ? std::string("in memory") : path_.string();
  for (const ErrorKind& kind : errors_) {
    if (kind.count < 2) continue;
    const char* reason = kind.code < 0 ? "the store is not open" : sqlite3_errstr(kind.code);
    log::Error("store: {} failed {} more time(s) in this run: {} ({})", kind.what, kind.count - 1,
               reason, where);
  }
  errors_.clear();
}

void KeyValueStore::LogError(std::string_view what, const std::string_view* key, int code) {
  if (!FirstOfKind(what, code)) return;
  const std::string message = ErrorText(db_.get(), code);
  const std::string where = IsInMemory() ? std::string("in memory") : path_.string();
  if (key != nullptr) {
    log::Error("store: {} '{}' failed: {} ({})", what, *key, message, where);
  } else {
    log::Error("store: {} failed: {} ({})", what, message, where);
  }
}

int32_t KeyValueStore::GetInt(std::string_view key, int32_t fallback) {
  if (!get_) return fallback;
  StmtUse use{get_.get()};
  BindText(get_.get(), 1, key);
  int rc = sqlite3_step(get_.get());
  if (rc == SQLITE_DONE) return fallback;
  if (rc != SQLITE_ROW) {
    LogError("GetInt", &key, rc);
    return fallback;
  }
  const int type = sqlite3_column_type(get_.get(), 0);
  if (type != SQLITE_INTEGER) {
    ReportWrongType(key, StoredKind(get_.get(), type), "an integer");
    return fallback;
  }
  int64_t v = sqlite3_column_int64(get_.get(), 0);
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
    ReportWrongType(key, fmt::format("the integer {} (beyond 32 bits)", v), "an integer");
    return fallback;
  }
  return static_cast<int32_t>(v);
}

int32_t KeyValueStore::GetIntInRange(std::string_view key, int32_t fallback, int32_t min,
                                     int32_t max) {
  const int32_t value = GetInt(key, fallback);
  if (value >= min && value <= max) return value;
  if (value == fallback) return fallback;  // missing or unreadable: nothing stored to doubt
  ReportWrongType(key, fmt::format("{}", value), fmt::format("a number in {}..{}", min, max));
  return fallback;
}

std::string KeyValueStore::GetString(std::string_view key, std::string_view fallback) {
  if (!get_) return std::string(fallback);
  StmtUse use{get_.get()};
  BindText(get_.get(), 1, key);
  int rc = sqlite3_step(get_.get());
  if (rc == SQLITE_DONE) return std::string(fallback);
  if (rc != SQLITE_ROW) {
    LogError("GetString", &key, rc);
    return std::string(fallback);
  }
  if (const int type = sqlite3_column_type(get_.get(), 0); type != SQLITE_TEXT) {
    ReportWrongType(key, StoredKind(get_.get(), type), "text");
    return std::string(fallback);
  }
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(get_.get(), 0));
  int bytes = sqlite3_column_bytes(get_.get(), 0);
  return std::string(text, static_cast<size_t>(bytes));
}

void KeyValueStore::ReportWrongType(std::string_view key, std::string_view held,
                                    std::string_view wanted) {
  for (const std::string& reported : wrongTypeKeys_)
    if (reported == key) return;
  wrongTypeKeys_.emplace_back(key);
  log::Warning("store: '{}' holds {} where {} was expected; reading the fallback instead", key,
               held, wanted);
}

std::vector<std::pair<std::string, std::string>> KeyValueStore::Entries() {
  std::vector<std::pair<std::string, std::string>> out;
  if (!db_) return out;
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db_.get(), "SELECT key, CAST(value AS TEXT) FROM kv ORDER BY key", -1,
                         &raw, nullptr) != SQLITE_OK) {
    LogError("Entries", nullptr, sqlite3_errcode(db_.get()));
    return out;
  }
  storage_detail::Statement stmt(raw);
  while (sqlite3_step(stmt.get()) == SQLITE_ROW) {
    const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0));
    const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 1));
    out.emplace_back(key ? key : "", value ? value : "");
  }
  return out;
}

bool KeyValueStore::HasKey(std::string_view key) {
  if (!get_) return false;
  StmtUse use{get_.get()};
  BindText(get_.get(), 1, key);
  int rc = sqlite3_step(get_.get());
  if (rc == SQLITE_ROW) return true;
  if (rc != SQLITE_DONE) LogError("HasKey", &key, rc);
  return false;
}

bool KeyValueStore::NotOpen(std::string_view what, const std::string_view* key) {
  if (!FirstOfKind(what, -1)) return false;
  if (key != nullptr) {
    log::Error("store: {} '{}' failed: the store is not open", what, *key);
  } else {
    log::Error("store: {} failed: the store is not open", what);
  }
  return false;
}

bool KeyValueStore::RunWrite(sqlite3_stmt* stmt, std::string_view what,
                             const std::string_view* key) {
  int rc = sqlite3_step(stmt);
  if (rc == SQLITE_DONE) return true;
  LogError(what, key, rc);
  return false;
}

bool KeyValueStore::SetInt(std::string_view key, int32_t value) {
  if (!set_) return NotOpen("SetInt", &key);
  StmtUse use{set_.get()};
  BindText(set_.get(), 1, key);
  sqlite3_bind_int64(set_.get(), 2, value);
  return RunWrite(set_.get(), "SetInt", &key);
}

bool KeyValueStore::SetString(std::string_view key, std::string_view value) {
  if (!set_) return NotOpen("SetString", &key);
  StmtUse use{set_.get()};
  BindText(set_.get(), 1, key);
  BindText(set_.get(), 2, value);
  return RunWrite(set_.get(), "SetString", &key);
}

bool KeyValueStore::DeleteKey(std::string_view key) {
  if (!delete_) return NotOpen("DeleteKey", &key);
  StmtUse use{delete_.get()};
  BindText(delete_.get(), 1, key);
  return RunWrite(delete_.get(), "DeleteKey", &key);
}

bool KeyValueStore::Checkpoint() {
  if (IsInMemory() || readOnly_) return true;
  if (!db_) return NotOpen("checkpoint", nullptr);
  const int rc =
      sqlite3_wal_checkpoint_v2(db_.get(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    LogError("checkpoint", nullptr, rc);
    return false;
  }
  return true;
}

bool KeyValueStore::DeleteAll() {
  if (!deleteAll_) return NotOpen("DeleteAll", nullptr);
  StmtUse use{deleteAll_.get()};
  return RunWrite(deleteAll_.get(), "DeleteAll", nullptr);
}

// ---- Store ----

namespace {
std::unique_ptr<KeyValueStore>& CurrentSlot() {
  static std::unique_ptr<KeyValueStore> current;
  return current;
}
}  // namespace

KeyValueStore& Store::Current() {
  auto& slot = CurrentSlot();
  if (!slot) slot = KeyValueStore::OpenInMemory();
  return *slot;
}

void Store::SetCurrent(std::unique_ptr<KeyValueStore> store) {
  CurrentSlot() = std::move(store);
}

}  // namespace engine
