#pragma once
// Persistent key-value store: integer and text values by string key, kept in one SQLite file
// (or in memory for tests). Main thread only.
//
// Durability: every setter is its own transaction, committed before the call returns (SQLite
// autocommit), in WAL mode with synchronous=NORMAL. A killed process keeps every write whose
// setter returned; a power cut may roll back the last commits but never leaves half a value.
//
// Errors never throw and never crash. A failing read gives the fallback, a failing write
// returns false. The first failure of a kind (operation and SQLite result code) writes one log
// line tagged "store:"; later ones of that kind are only counted, and the store reports the
// counts when it closes ("store: SetInt failed 41 more times ..."), so a broken disk does not
// flood the log. A save file that is not a database or is corrupt at open is renamed aside to
// "<path>.corrupt-<N>" and a fresh store is started at the original path. A save that exists
// but cannot be written (a read-only file or folder, a full disk) is opened read-only, said so
// once: the progress shows, changes fail. A file that cannot be opened at all gives an
// in-memory store (with an error line naming the system's error), so the game still runs;
// progress is then not saved.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

namespace storage_detail {
struct DbCloser {
  void operator()(sqlite3* db) const;
};
struct StmtFinalizer {
  void operator()(sqlite3_stmt* stmt) const;
};
using DbHandle = std::unique_ptr<sqlite3, DbCloser>;
using Statement = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;
}  // namespace storage_detail

class KeyValueStore {
 public:
  enum class Access {
    ReadWrite,  ///< the normal mode: the file is created when missing
    ReadOnly,   ///< reads only; every setter fails with a log line (tools, tests)
  };

  /// Opens (creating when missing, with its parent folders) the save file at `path`.
  /// Never fails: a corrupt file is moved aside and replaced by a fresh store; an existing file
  /// that cannot be written is opened read-only (one warning line); a file that cannot be
  /// opened at all gives an in-memory store. See IsInMemory(), IsReadOnly() and Path().
  static std::unique_ptr<KeyValueStore> OpenFile(const std::filesystem::path& path,
                                                 Access access = Access::ReadWrite);
  /// A fresh, empty store that lives only as long as the object (tests, fallback).
  static std::unique_ptr<KeyValueStore> OpenInMemory();

  /// The save file of the application `appFolder` (a plain folder name given by the app):
  /// $XDG_DATA_HOME/<appFolder>/save.db when XDG_DATA_HOME is set to an absolute path, else
  /// ~/.local/share/<appFolder>/save.db when HOME is set. Where neither applies (a phone), the
  /// platform's own per-app folder that `platformFolder` gives (called only then; e.g. SDL's
  /// preference path), else the user's home from the system, else the working folder. Creates
  /// the folder (a failure is logged; opening the file will then fall back to memory).
  static std::filesystem::path DefaultPath(
      std::string_view appFolder,
      const std::function<std::filesystem::path()>& platformFolder = {});

  ~KeyValueStore();
  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

  /// The integer under `key`, or `fallback` when the key is missing, holds another type (text,
  /// a real number, a blob, NULL) or an integer outside the int32 range, or the read fails. A
  /// value of the wrong type is logged once per key and store (a warning naming the key and
  /// what it holds).
  int32_t GetInt(std::string_view key, int32_t fallback = 0);
  /// GetInt for a stored number with bounds: an integer outside [min, max] also reads as
  /// `fallback`, logged once per key like a wrong type.
  int32_t GetIntInRange(std::string_view key, int32_t fallback, int32_t min, int32_t max);
  /// Stores an integer under `key`, replacing any value of either type. False on a store error.
  bool SetInt(std::string_view key, int32_t value);
  /// The text under `key`, or `fallback` when the key is missing, holds another type (logged
  /// once per key, as GetInt does), or the read fails. Text is stored byte for byte (UTF-8
  /// expected, not checked).
  std::string GetString(std::string_view key, std::string_view fallback = {});
  /// Stores text under `key`, replacing any value of either type. False on a store error.
  bool SetString(std::string_view key, std::string_view value);
  /// True when `key` holds a value of either type (false on a read error).
  bool HasKey(std::string_view key);
  /// Removes `key`; removing a missing key succeeds. False on a store error.
  bool DeleteKey(std::string_view key);
  /// Removes every key. False on a store error.
  bool DeleteAll();
  /// Every stored key with its value as text, in key order (developer tools; not per frame).
  std::vector<std::pair<std::string, std::string>> Entries();
  /// Moves every committed write from the journal into the save file itself, so the file alone
  /// holds the whole progress (the app going to the background, where it may be killed). True
  /// for an in-memory store; false after a log line on a store error.
  bool Checkpoint();

  /// The file behind the store; empty for an in-memory store (also after a fallback).
  const std::filesystem::path& Path() const { return path_; }
  bool IsInMemory() const { return path_.empty(); }
  /// True when writes cannot reach the file: opened ReadOnly, or the file or its folder cannot
  /// be written. False for an in-memory store (its writes succeed).
  bool IsReadOnly() const { return readOnly_; }

 private:
  KeyValueStore() = default;
  enum class OpenResult { Ok, Corrupt, Failed };
  OpenResult Open(const std::string& target, int flags, bool readOnly, std::string* error);
  /// Read-only, without the WAL index (which needs a writable folder); the last resort before
  /// memory for a save that cannot be written.
  OpenResult OpenImmutable(const std::filesystem::path& path, std::string* error);
  bool Prepare(const char* sql, storage_detail::Statement* out, std::string* error);
  void Reset();
  // Log helpers: "store: <what> '<key>' failed: ..."; key nullptr for whole-store calls.
  bool RunWrite(sqlite3_stmt* stmt, std::string_view what, const std::string_view* key);
  bool NotOpen(std::string_view what, const std::string_view* key);
  void LogError(std::string_view what, const std::string_view* key, int code);
  /// Counts a failure; true when it is the first of its kind (and is to be logged).
  bool FirstOfKind(std::string_view what, int code);
  void ReportErrorCounts();
  /// One warning per key: `key` holds `held` where `wanted` was expected.
  void ReportWrongType(std::string_view key, std::string_view held, std::string_view wanted);

  struct ErrorKind {
    std::string what;
    int code;  // SQLite extended result code; -1 for "not open"
    int count;
  };
  std::vector<ErrorKind> errors_;           // a handful of kinds at most
  std::vector<std::string> wrongTypeKeys_;  // keys already reported by ReportWrongType

  std::filesystem::path path_;
  bool readOnly_ = false;
  // Declared before the statements, so the statements are finalised first.
  storage_detail::DbHandle db_;
  storage_detail::Statement get_;
  storage_detail::Statement set_;  // upsert, for both value types
  storage_detail::Statement delete_;
  storage_detail::Statement deleteAll_;
};

/// The process-wide current store that game code uses like global preferences. Main thread
/// only. Until SetCurrent is called, Current() lazily makes an in-memory store.
class Store {
 public:
  /// The current store; valid until the next SetCurrent.
  static KeyValueStore& Current();
  /// Replaces (and destroys) the current store; nullptr returns to the lazy in-memory default.
  static void SetCurrent(std::unique_ptr<KeyValueStore> store);

  static int32_t GetInt(std::string_view key, int32_t fallback = 0) {
    return Current().GetInt(key, fallback);
  }
  static int32_t GetIntInRange(std::string_view key, int32_t fallback, int32_t min, int32_t max) {
    return Current().GetIntInRange(key, fallback, min, max);
  }
  static bool SetInt(std::string_view key, int32_t value) { return Current().SetInt(key, value); }
  static std::string GetString(std::string_view key, std::string_view fallback = {}) {
    return Current().GetString(key, fallback);
  }
  static bool SetString(std::string_view key, std::string_view value) {
    return Current().SetString(key, value);
  }
  static bool HasKey(std::string_view key) { return Current().HasKey(key); }
  static bool DeleteKey(std::string_view key) { return Current().DeleteKey(key); }
  static bool DeleteAll() { return Current().DeleteAll(); }
};

}  // namespace engine
