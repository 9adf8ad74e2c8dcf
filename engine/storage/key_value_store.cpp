/*
 * Puts typed access by key on top of a StoreBackend and turns its error codes into fallbacks,
 * false results and a limited number of log lines. Reads fetch the held value and check its type
 * before using it. The setters and deletes share Write, which refuses work in a lost group and
 * rolls the group back when a write fails. groupDepth_ and groupLost_ carry the group's state from
 * BeginGroup through Write to EndGroup, and errors_ remembers which failures were already logged
 * until the destructor reports the repeats. Store holds one process-wide instance, made on first
 * use.
 */
#include "engine/storage/key_value_store.h"

#include <fmt/format.h>
#include <pwd.h>
#include <unistd.h>

#include <cassert>
#include <cstdlib>
#include <limits>
#include <system_error>

#include "engine/log/log.h"
#include "engine/storage/sqlite_backend.h"

namespace engine {

namespace fs = std::filesystem;
using Code = StoreBackend::Code;

namespace {

// What a value of the wrong type holds, for the log line.
std::string StoredKind(const StoreBackend::Held& held) {
  switch (held.type) {
    case StoreBackend::Type::Integer:
      return fmt::format("the integer {}", held.integer);
    case StoreBackend::Type::Real:
      return fmt::format("the real number {}", held.real);
    case StoreBackend::Type::Text:
      return "text";
    case StoreBackend::Type::Blob:
      return fmt::format("a blob of {} bytes", held.bytes);
    // The getters return on Missing before they call this, so an absent key is not described as
    // NULL.
    default:
      return "NULL";
  }
}

}  // namespace

KeyValueStore::~KeyValueStore() {
  assert(groupDepth_ == 0 && "a write group outlives its store");
  // With asserts compiled out, a group still open here is dropped whole instead of being left half
  // written.
  if (groupDepth_ > 0 && backend_) backend_->Rollback();
  // Comes before the counts because it can add to errors_. Both calls use backend_, which is still
  // alive in the destructor body.
  ReportBackgroundFailure();
  ReportErrorCounts();
}

std::unique_ptr<KeyValueStore> KeyValueStore::WithBackend(std::unique_ptr<StoreBackend> backend,
                                                          fs::path path, bool readOnly) {
  std::unique_ptr<KeyValueStore> store(new KeyValueStore());
  store->backend_ = std::move(backend);
  store->path_ = std::move(path);
  store->readOnly_ = readOnly;
  return store;
}

std::unique_ptr<KeyValueStore> KeyValueStore::OpenInMemory() {
  std::string error;
  std::unique_ptr<SqliteBackend> backend = SqliteBackend::OpenInMemory(&error);
  // Only out-of-memory gets here; the store stays usable: reads fall back, writes fail.
  if (!backend) log::Error("store: cannot create an in-memory store ({})", error);
  return WithBackend(std::move(backend), {}, false);
}

std::unique_ptr<KeyValueStore> KeyValueStore::OpenFile(const fs::path& path, Access access) {
  if (path.empty()) {
    log::Error("store: no save file given; using an in-memory store, progress will not be saved");
    return OpenInMemory();
  }
  SqliteBackend::Opened opened = SqliteBackend::OpenFile(path, access == Access::ReadOnly);
  if (!opened.backend) return OpenInMemory();  // the back end said why
  // The mode comes from what the back end achieved, not from `access`: a ReadWrite request may end
  // up read-only.
  return WithBackend(std::move(opened.backend), path, opened.readOnly);
}

fs::path KeyValueStore::DefaultPath(std::string_view appFolder,
                                    const std::function<fs::path()>& platformFolder) {
  fs::path dir;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  // With appFolder "game", XDG_DATA_HOME=/data gives /data/game/save.db. A relative or empty value
  // is not absolute and falls through to HOME.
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
  // The error_code overload does not throw, and the path is returned even when the folder could
  // not be made.
  fs::create_directories(dir, ec);
  if (ec) log::Error("store: cannot create the save folder '{}' ({})", dir.string(), ec.message());
  return dir / "save.db";
}

// A kind is the operation together with its code, so SetInt failing with a second code gets a log
// line of its own. The count starts at 1 for the failure that is logged.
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

std::string KeyValueStore::Where() const {
  return IsInMemory() ? std::string("in memory") : path_.string();
}

void KeyValueStore::ReportErrorCounts() {
  for (const ErrorKind& kind : errors_) {
    // A count of 1 was fully told by its first line. A count of 42 is reported as 41 more.
    if (kind.count < 2) continue;
    const std::string reason = kind.code < 0 || !backend_ ? std::string("the store is not open")
                                                          : backend_->CodeName(kind.code);
    log::Error("store: {} failed {} more time(s) in this run: {} ({})", kind.what, kind.count - 1,
               reason, Where());
  }
  errors_.clear();
}

void KeyValueStore::LogError(std::string_view what, const std::string_view* key, int code) {
  if (!FirstOfKind(what, code)) return;
  const std::string message = backend_ ? backend_->Describe(code) : std::string("not open");
  if (key != nullptr) {
    log::Error("store: {} '{}' failed: {} ({})", what, *key, message, Where());
  } else {
    log::Error("store: {} failed: {} ({})", what, message, Where());
  }
}

// Polled by Write, Checkpoint and the destructor, so a failure in the back end's own work shows up
// at the next of these calls, not at the moment it happens. Reads do not poll.
void KeyValueStore::ReportBackgroundFailure() {
  if (!backend_) return;
  const Code rc = backend_->TakeBackgroundFailure();
  if (rc == StoreBackend::kOk || !FirstOfKind("background checkpoint", rc)) return;
  log::Error("store: background checkpoint failed: {} ({})", backend_->CodeName(rc), Where());
}

// The result is false on both paths, so callers can return it directly as the result of their
// failed write.
bool KeyValueStore::NotOpen(std::string_view what, const std::string_view* key) {
  if (!FirstOfKind(what, -1)) return false;
  if (key != nullptr) {
    log::Error("store: {} '{}' failed: the store is not open", what, *key);
  } else {
    log::Error("store: {} failed: the store is not open", what);
  }
  return false;
}

int32_t KeyValueStore::GetInt(std::string_view key, int32_t fallback) {
  // A read on a store that is not open falls back without a log line; writes report it through
  // NotOpen.
  if (!backend_) return fallback;
  StoreBackend::Held held;
  if (const Code rc = backend_->Read(key, &held, nullptr); rc != StoreBackend::kOk) {
    LogError("GetInt", &key, rc);
    return fallback;
  }
  if (held.type == StoreBackend::Type::Missing) return fallback;
  if (held.type != StoreBackend::Type::Integer) {
    ReportWrongType(key, StoredKind(held), "an integer");
    return fallback;
  }
  const int64_t v = held.integer;
  // Checked at 64 bits, before the cast: 2147483648 would otherwise narrow to -2147483648 and look
  // like a real value.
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
  // GetInt gives no sign of a missing key except the fallback itself, which may lie outside the
  // range. With fallback -1 and range 0..5, a missing key returns -1 silently, while a stored 9 is
  // warned about and then reads as -1. A stored -1 is silent too.
  if (value == fallback) return fallback;  // missing or unreadable: nothing stored to doubt
  ReportWrongType(key, fmt::format("{}", value), fmt::format("a number in {}..{}", min, max));
  return fallback;
}

std::string KeyValueStore::GetString(std::string_view key, std::string_view fallback) {
  if (!backend_) return std::string(fallback);
  StoreBackend::Held held;
  std::string text;
  if (const Code rc = backend_->Read(key, &held, &text); rc != StoreBackend::kOk) {
    LogError("GetString", &key, rc);
    return std::string(fallback);
  }
  // Absence is judged by type, not by length, so a stored empty text comes back empty and not as
  // the fallback.
  if (held.type == StoreBackend::Type::Missing) return std::string(fallback);
  if (held.type != StoreBackend::Type::Text) {
    ReportWrongType(key, StoredKind(held), "text");
    return std::string(fallback);
  }
  return text;
}

// Keys stay listed for the life of the store, whatever type was wanted. A key reported once by
// GetInt stays quiet in GetString and GetIntInRange, even if its value has changed since.
void KeyValueStore::ReportWrongType(std::string_view key, std::string_view held,
                                    std::string_view wanted) {
  for (const std::string& reported : wrongTypeKeys_)
    if (reported == key) return;
  wrongTypeKeys_.emplace_back(key);
  log::Warning("store: '{}' holds {} where {} was expected; reading the fallback instead", key,
               held, wanted);
}

bool KeyValueStore::HasKey(std::string_view key) {
  if (!backend_) return false;
  StoreBackend::Held held;
  if (const Code rc = backend_->Read(key, &held, nullptr); rc != StoreBackend::kOk) {
    LogError("HasKey", &key, rc);
    return false;
  }
  // Anything stored counts, so HasKey can be true for a key whose GetInt still gives the fallback
  // because the type is wrong.
  return held.type != StoreBackend::Type::Missing;
}

std::vector<std::pair<std::string, std::string>> KeyValueStore::Entries() {
  std::vector<std::pair<std::string, std::string>> out;
  if (!backend_) return out;
  // After a failure the caller still gets whatever List had put into the result, so an incomplete
  // list is told apart only by the log.
  if (const Code rc = backend_->List(&out); rc != StoreBackend::kOk) {
    LogError("Entries", nullptr, rc);
  }
  return out;
}

// `op` makes the one back-end call and returns its code; refusal, logging and rollback stay here,
// so a new kind of write needs only a lambda.
template <class Op>
bool KeyValueStore::Write(std::string_view what, const std::string_view* key, Op&& op) {
  ReportBackgroundFailure();
  if (!backend_) return NotOpen(what, key);
  // After the rollback no transaction is open, so a write let through here would be committed on
  // its own and break the all-or-nothing rule.
  if (groupDepth_ > 0 && groupLost_) return false;  // the group is rolled back: said once
  const Code rc = op(*backend_);
  if (rc == StoreBackend::kOk) return true;
  LogError(what, key, rc);
  if (groupDepth_ > 0) {
    // All or nothing: the writes before this one in the group go too.
    backend_->Rollback();
    // Stays set until the outermost EndGroup, which then skips the commit.
    groupLost_ = true;
    // Counted apart from the setter's own failure logged above, so the first loss gives two lines.
    // DeleteAll has no key and is shown as '*'.
    if (FirstOfKind("write group", rc)) {
      log::Error(
          "store: rolled back the write group that {} '{}' was in: none of its writes is kept "
          "({})",
          what, key != nullptr ? *key : std::string_view("*"), Where());
    }
  }
  return false;
}

bool KeyValueStore::SetInt(std::string_view key, int32_t value) {
  return Write("SetInt", &key, [&](StoreBackend& b) { return b.WriteInt(key, value); });
}

bool KeyValueStore::SetString(std::string_view key, std::string_view value) {
  return Write("SetString", &key, [&](StoreBackend& b) { return b.WriteText(key, value); });
}

bool KeyValueStore::DeleteKey(std::string_view key) {
  return Write("DeleteKey", &key, [&](StoreBackend& b) { return b.Erase(key); });
}

bool KeyValueStore::DeleteAll() {
  return Write("DeleteAll", nullptr, [](StoreBackend& b) { return b.EraseAll(); });
}

bool KeyValueStore::Checkpoint() {
  ReportBackgroundFailure();
  if (!backend_) return NotOpen("checkpoint", nullptr);
  // Refusing leaves the group as it was: groupLost_ is not set, so its writes can still be
  // committed at the end.
  if (groupDepth_ > 0) {
    if (FirstOfKind("checkpoint", -2)) {
      log::Error(
          "store: checkpoint asked for inside a write group; the group is not committed "
          "yet ({})",
          Where());
    }
    return false;
  }
  if (const Code rc = backend_->Checkpoint(); rc != StoreBackend::kOk) {
    LogError("checkpoint", nullptr, rc);
    return false;
  }
  return true;
}

// ---- groups ----

void KeyValueStore::BeginGroup() {
  // The depth rises even without a back end, which keeps it balanced with EndGroup. Only the step
  // from 0 to 1 begins a transaction.
  if (groupDepth_++ > 0 || !backend_) return;
  groupLost_ = false;
  if (const Code rc = backend_->Begin(); rc != StoreBackend::kOk) {
    // Writes one by one could keep one value of the step and lose the other: refuse them.
    LogError("begin write group", nullptr, rc);
    // Makes Write refuse the group's writes, and keeps EndGroup from committing a transaction that
    // never began.
    groupLost_ = true;
  }
}

void KeyValueStore::EndGroup() {
  assert(groupDepth_ > 0);
  // With two nested groups, the inner end takes the depth from 2 to 1 and returns; the outer end
  // takes it to 0 and goes on to commit.
  if (--groupDepth_ > 0 || !backend_) return;
  if (groupLost_) {
    groupLost_ = false;
    return;  // rolled back when its write failed
  }
  if (const Code rc = backend_->Commit(); rc != StoreBackend::kOk) {
    LogError("commit write group", nullptr, rc);
    // A failed commit can leave the transaction open; the rollback closes it so that later writes
    // do not join it.
    backend_->Rollback();
  }
}

KeyValueStore::Group::Group(KeyValueStore& store) : store_(store) {
  store_.BeginGroup();
}

// Binds to the store that is current now. Calling Store::SetCurrent while the group is open would
// destroy the store its reference points to.
KeyValueStore::Group::Group() : Group(Store::Current()) {}

KeyValueStore::Group::~Group() {
  store_.EndGroup();
}

// ---- Store ----

namespace {
// A function-local static is built on first use, so it does not depend on the order of static
// initialization across source files.
std::unique_ptr<KeyValueStore>& CurrentSlot() {
  static std::unique_ptr<KeyValueStore> current;
  return current;
}
}  // namespace

KeyValueStore& Store::Current() {
  auto& slot = CurrentSlot();
  // Also reached after SetCurrent(nullptr): the next call then makes a new, empty in-memory store.
  if (!slot) slot = KeyValueStore::OpenInMemory();
  return *slot;
}

void Store::SetCurrent(std::unique_ptr<KeyValueStore> store) {
  // The new store already exists when the old one is destroyed here, so both are alive for a
  // moment. The old one's destructor then logs its error counts.
  CurrentSlot() = std::move(store);
}

}  // namespace engine
