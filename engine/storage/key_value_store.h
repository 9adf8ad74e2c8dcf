#pragma once
// Persistent key-value store: integer and text values by string key, kept in one SQLite file
// (or in memory for tests). Main thread only.
//
// Durability: a write outside a group is its own transaction, committed before the call
// returns. The writes of one game step that must agree (an item leaving the pile and the order
// it is credited to) go in one Group: one transaction, committed when the outermost group
// ends, so a killed process keeps all of them or none. Native files use a WAL journal with
// synchronous=NORMAL: a killed process keeps every committed write; a power cut may roll back
// the last commits but never leaves half a value or half a group.
//
// Errors never throw and never crash. A failing read gives the fallback, a failing write
// returns false. The first failure of a kind (operation and back-end code) writes one log
// line tagged "store:"; later ones of that kind are only counted, and the store reports the
// counts when it closes ("store: SetInt failed 41 more times ..."), so a broken disk does not
// flood the log. A save file that is not a database or is corrupt at open is renamed aside to
// "<path>.corrupt-<N>" and a fresh store is started at the original path. A save that exists
// but cannot be written (a read-only file or folder, a full disk) is opened read-only, said so
// once: the progress shows, changes fail. A file that cannot be opened at all gives an
// in-memory store (with an error line naming the system's error), so the game still runs;
// progress is then not saved.
//
// Where the values live is the back end's business (store_backend.h): SQLite natively, with
// its checkpoints on a thread of their own, so no write carries one (README.md). As with any
// SQLite connection, a process that forks leaves its open file store to the parent: the child
// opens its own.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/storage/store_backend.h"

namespace engine {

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
  /// A store on a back end the caller made (another platform's, or one that wraps the native
  /// one in a test or a benchmark). `path` names the file behind it (empty: in memory);
  /// `readOnly`: writes cannot reach it. A null back end gives a store that is not open: reads
  /// fall back, writes fail.
  static std::unique_ptr<KeyValueStore> WithBackend(std::unique_ptr<StoreBackend> backend,
                                                    std::filesystem::path path, bool readOnly);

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

  /// Groups the writes of one game step into one transaction, from its construction to its
  /// destruction: they are committed together when the outermost group of the store ends, or
  /// not at all. Groups nest: an inner group folds into the outermost one. Inside a group a
  /// setter's true means the write is taken into the group; the group's commit makes it
  /// durable. When a write inside fails (it logs as any failed write does), the whole group is
  /// rolled back at once, with one more line, and its later writes return false; a failed
  /// commit is logged and rolled back likewise. Reads inside a group see its writes.
  ///
  ///   {
  ///     engine::Store::Group step;   // on the current store
  ///     ... the step's setters ...
  ///   }                              // committed here
  ///
  /// A group lives within one call on the main thread: never across a task's wait, never
  /// beyond its store (asserted).
  class Group {
   public:
    explicit Group(KeyValueStore& store);
    /// A group on Store::Current().
    Group();
    ~Group();
    Group(const Group&) = delete;
    Group& operator=(const Group&) = delete;

   private:
    KeyValueStore& store_;
  };
  /// Whether a group of this store is open.
  bool InGroup() const { return groupDepth_ > 0; }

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
  /// for an in-memory store; false after a log line on a store error, or inside a group (whose
  /// writes are not committed yet).
  bool Checkpoint();

  /// The file behind the store; empty for an in-memory store (also after a fallback).
  const std::filesystem::path& Path() const { return path_; }
  bool IsInMemory() const { return path_.empty(); }
  /// True when writes cannot reach the file: opened ReadOnly, or the file or its folder cannot
  /// be written. False for an in-memory store (its writes succeed).
  bool IsReadOnly() const { return readOnly_; }

 private:
  KeyValueStore() = default;
  void BeginGroup();
  void EndGroup();
  /// Runs one write through the back end: refuses it in a lost group, logs a failure, and
  /// rolls back the group it was in.
  template <class Op>
  bool Write(std::string_view what, const std::string_view* key, Op&& op);
  // Log helpers: "store: <what> '<key>' failed: ..."; key nullptr for whole-store calls.
  bool NotOpen(std::string_view what, const std::string_view* key);
  void LogError(std::string_view what, const std::string_view* key, int code);
  /// Counts a failure; true when it is the first of its kind (and is to be logged).
  bool FirstOfKind(std::string_view what, int code);
  /// Logs what the back end reported of its own work since the last call.
  void ReportBackgroundFailure();
  void ReportErrorCounts();
  /// One warning per key: `key` holds `held` where `wanted` was expected.
  void ReportWrongType(std::string_view key, std::string_view held, std::string_view wanted);
  std::string Where() const;

  struct ErrorKind {
    std::string what;
    int code;  // the back end's code; -1 for "not open"
    int count;
  };
  std::vector<ErrorKind> errors_;           // a handful of kinds at most
  std::vector<std::string> wrongTypeKeys_;  // keys already reported by ReportWrongType

  std::filesystem::path path_;
  bool readOnly_ = false;
  std::unique_ptr<StoreBackend> backend_;  // null: not open
  int groupDepth_ = 0;
  bool groupLost_ = false;  // a write or the begin of the open group failed: it is rolled back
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

  /// A write group on the current store (KeyValueStore::Group).
  using Group = KeyValueStore::Group;
};

}  // namespace engine
