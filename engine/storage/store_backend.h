#pragma once
// StoreBackend: where a KeyValueStore keeps its values. The store in front of it keeps every
// promise its callers see (fallbacks on read, one log line per kind of failure, write groups);
// a back end only reads, writes and commits, and reports each failure as a code. Native builds
// keep the values in SQLite (sqlite_backend.h); a platform without it hands its own back end
// to KeyValueStore::WithBackend. Every call comes from the main thread.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class StoreBackend {
 public:
  /// A failure's code, the back end's own (SQLite: an extended result code); kOk is success.
  using Code = int;
  static constexpr Code kOk = 0;

  /// What a key holds: Integer and Text are what the store writes; the others come only from
  /// a damaged or edited save.
  enum class Type { Missing, Integer, Text, Real, Blob, Null };
  struct Held {
    Type type = Type::Missing;
    int64_t integer = 0;  ///< Integer: the value
    double real = 0;      ///< Real: the value
    int64_t bytes = 0;    ///< Text, Blob: the size in bytes
  };

  virtual ~StoreBackend() = default;

  /// Looks `key` up into `*held`; for Text, `*text` (when given) receives the text. A failure
  /// leaves the type Missing.
  virtual Code Read(std::string_view key, Held* held, std::string* text) = 0;
  /// Replaces whatever `key` holds.
  virtual Code WriteInt(std::string_view key, int64_t value) = 0;
  virtual Code WriteText(std::string_view key, std::string_view value) = 0;
  /// Removes `key`; a missing key is no failure.
  virtual Code Erase(std::string_view key) = 0;
  virtual Code EraseAll() = 0;
  /// Every key with its value as text, in key order (developer tools).
  virtual Code List(std::vector<std::pair<std::string, std::string>>* out) = 0;

  /// A transaction: the writes between Begin and Commit are kept together or not at all (a
  /// Rollback, a failed Commit or a crash before Commit returns keeps none of them). Outside
  /// one, every write is committed on its own before it returns. Transactions do not nest.
  virtual Code Begin() = 0;
  virtual Code Commit() = 0;
  /// Drops the open transaction's writes; nothing happens when none is open.
  virtual void Rollback() = 0;

  /// Makes the file alone hold every committed write (the app going to the background, where
  /// it may be killed without warning). May block for a few milliseconds.
  virtual Code Checkpoint() = 0;
  /// A failure of the back end's own work between calls (a checkpoint off the main thread), or
  /// kOk; each failure is handed out once.
  virtual Code TakeBackgroundFailure() { return kOk; }

  /// The message of a failure that the latest call returned (with the system's error when
  /// there is one worth naming).
  virtual std::string Describe(Code code) = 0;
  /// A failure code's short general name, for counts of failures of one kind.
  virtual std::string CodeName(Code code) = 0;
};

}  // namespace engine
