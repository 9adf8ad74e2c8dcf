#pragma once
// CommitProbe: a store back end that hands every call to another one (the native back end) and
// shows the tests what reaches it: every write in call order, and every commit point (a write
// outside a transaction, or a commit) just before it is carried out.
//
//   auto probe = std::make_unique<testing::CommitProbe>(SqliteBackend::OpenInMemory(&error));
//   probe->beforeCommit = [](int n) { if (n == 3) raise(SIGKILL); };   // die before commit 3
//   Store::SetCurrent(KeyValueStore::WithBackend(std::move(probe), path, false));
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/storage/store_backend.h"

namespace engine::testing {

class CommitProbe final : public StoreBackend {
 public:
  explicit CommitProbe(std::unique_ptr<StoreBackend> inner) : inner_(std::move(inner)) {}

  /// Called with the commit point's number (from 1) before it is carried out.
  std::function<void(int)> beforeCommit;
  /// Every write and erase: the key and the value as text ("<erased>" for an erase).
  std::vector<std::pair<std::string, std::string>> writes;
  int commits = 0;

  Code Read(std::string_view k, Held* h, std::string* s) override { return inner_->Read(k, h, s); }
  Code WriteInt(std::string_view k, int64_t v) override {
    Note(k, std::to_string(v));
    return inner_->WriteInt(k, v);
  }
  Code WriteText(std::string_view k, std::string_view v) override {
    Note(k, std::string(v));
    return inner_->WriteText(k, v);
  }
  Code Erase(std::string_view k) override {
    Note(k, "<erased>");
    return inner_->Erase(k);
  }
  Code EraseAll() override {
    Note("*", "<erased>");
    return inner_->EraseAll();
  }
  Code List(std::vector<std::pair<std::string, std::string>>* out) override {
    return inner_->List(out);
  }
  Code Begin() override {
    const Code rc = inner_->Begin();
    inTransaction_ = rc == kOk;
    return rc;
  }
  Code Commit() override {
    Point();
    inTransaction_ = false;
    return inner_->Commit();
  }
  void Rollback() override {
    inTransaction_ = false;
    inner_->Rollback();
  }
  Code Checkpoint() override { return inner_->Checkpoint(); }
  std::string Describe(Code code) override { return inner_->Describe(code); }
  std::string CodeName(Code code) override { return inner_->CodeName(code); }

 private:
  void Note(std::string_view key, std::string value) {
    writes.emplace_back(std::string(key), std::move(value));
    if (!inTransaction_) Point();
  }
  void Point() {
    ++commits;
    if (beforeCommit) beforeCommit(commits);
  }

  std::unique_ptr<StoreBackend> inner_;
  bool inTransaction_ = false;
};

}  // namespace engine::testing
