/*
 * Passes each call with its arguments unchanged to the back end it owns and returns that one's
 * result. It keeps no state besides that pointer, so a store built on it behaves as it would on
 * the inner back end until a subclass steps in.
 */
#pragma once
// A store back end that hands every call to another one: tests derive from it and override only
// the calls they make fail.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/storage/store_backend.h"

namespace engine::testing {

class ForwardingBackend : public StoreBackend {
 public:
  // Takes ownership. The pointer must not be null, as no call checks it.
  explicit ForwardingBackend(std::unique_ptr<StoreBackend> inner) : inner_(std::move(inner)) {}
  Code Read(std::string_view k, Held* h, std::string* s) override { return inner_->Read(k, h, s); }
  Code WriteInt(std::string_view k, int64_t v) override { return inner_->WriteInt(k, v); }
  Code WriteText(std::string_view k, std::string_view v) override {
    return inner_->WriteText(k, v);
  }
  Code Erase(std::string_view k) override { return inner_->Erase(k); }
  Code EraseAll() override { return inner_->EraseAll(); }
  Code List(std::vector<std::pair<std::string, std::string>>* out) override {
    return inner_->List(out);
  }
  Code Begin() override { return inner_->Begin(); }
  Code Commit() override { return inner_->Commit(); }
  void Rollback() override { inner_->Rollback(); }
  Code Checkpoint() override { return inner_->Checkpoint(); }
  // A subclass that overrides this to report its own failure hides the inner one's unless it asks
  // for that too.
  Code TakeBackgroundFailure() override { return inner_->TakeBackgroundFailure(); }
  // The inner back end also puts a subclass's made-up codes into words, so these should be codes
  // it knows.
  std::string Describe(Code code) override { return inner_->Describe(code); }
  std::string CodeName(Code code) override { return inner_->CodeName(code); }

 private:
  // Private, so a subclass reaches the inner back end through the base class's methods.
  std::unique_ptr<StoreBackend> inner_;
};

}  // namespace engine::testing
