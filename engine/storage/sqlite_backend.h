#pragma once
// SqliteBackend: the native back end of the key-value store, one table in one SQLite file (or
// in memory), WAL journal with synchronous=NORMAL. KeyValueStore::OpenFile and OpenInMemory
// make one; nothing else needs to name it.
//
// Checkpoints run off the game's thread (wal_checkpointer.h): the game's connection has
// SQLite's automatic checkpoint turned off, and no write of it carries one.
//
// Opening never fails outright: a file that is no database or is corrupt is renamed aside to
// "<path>.corrupt-<N>" and a fresh file is started at the path; a save that exists but cannot
// be written is opened read-only; each case is said in one log line. Only when nothing opens
// is the result empty (with an error line), and the caller falls back to memory.
#include <filesystem>
#include <memory>
#include <string>

#include "engine/storage/store_backend.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class WalCheckpointer;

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

class SqliteBackend final : public StoreBackend {
 public:
  struct Opened {
    std::unique_ptr<SqliteBackend> backend;  ///< empty: nothing could be opened (logged)
    bool readOnly = false;                   ///< writes cannot reach the file
  };
  /// Opens (creating when missing, with its parent folders unless `readOnly`) the file at
  /// `path`, as the header comment describes.
  static Opened OpenFile(const std::filesystem::path& path, bool readOnly);
  /// A fresh store in memory; empty (with `*error`) only when SQLite cannot make one.
  static std::unique_ptr<SqliteBackend> OpenInMemory(std::string* error);

  ~SqliteBackend() override;
  SqliteBackend(const SqliteBackend&) = delete;
  SqliteBackend& operator=(const SqliteBackend&) = delete;

  Code Read(std::string_view key, Held* held, std::string* text) override;
  Code WriteInt(std::string_view key, int64_t value) override;
  Code WriteText(std::string_view key, std::string_view value) override;
  Code Erase(std::string_view key) override;
  Code EraseAll() override;
  Code List(std::vector<std::pair<std::string, std::string>>* out) override;
  Code Begin() override;
  Code Commit() override;
  void Rollback() override;
  Code Checkpoint() override;
  Code TakeBackgroundFailure() override;
  std::string Describe(Code code) override;
  std::string CodeName(Code code) override;

  /// Blocks until the checkpoint thread has nothing asked for or running (tests, benchmarks).
  void WaitForCheckpoints();
  /// Times the thread folded the whole journal and started it afresh, since the open.
  int JournalRestarts() const;

 private:
  SqliteBackend() = default;
  enum class OpenResult { Ok, Corrupt, Failed };
  OpenResult Open(const std::string& target, int flags, bool readOnly, std::string* error);
  /// Read-only, without the WAL index (which needs a writable folder); the last resort before
  /// memory for a save that cannot be written.
  OpenResult OpenImmutable(const std::filesystem::path& path, std::string* error);
  bool Prepare(const char* sql, storage_detail::Statement* out, std::string* error);
  Code Run(sqlite3_stmt* stmt);
  void Reset();
  /// Hands the checkpoints to a thread (a writable file only).
  void StartCheckpointer(const std::filesystem::path& path);
  /// SQLite's WAL hook: after each commit of the game's connection.
  static int OnCommit(void* self, sqlite3* db, const char* name, int frames);

  bool inMemory_ = false;
  bool readOnly_ = false;
  // Declared before the statements, so the statements are finalised first.
  storage_detail::DbHandle db_;
  storage_detail::Statement get_;
  storage_detail::Statement set_;  // upsert, for both value types
  storage_detail::Statement delete_;
  storage_detail::Statement deleteAll_;
  storage_detail::Statement begin_;
  storage_detail::Statement commit_;
  storage_detail::Statement rollback_;
  // Last, so it stops before the statements and the connection go.
  std::unique_ptr<WalCheckpointer> checkpointer_;
};

}  // namespace engine
