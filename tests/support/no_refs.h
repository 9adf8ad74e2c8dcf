#pragma once
// A load context for reading fields in tests: values hold no references, so none resolve.
#include <string>

#include "engine/core/type_info.h"

namespace testkit {

class NoRefs final : public engine::LoadContext {
 public:
  bool ResolveRef(const nlohmann::json&, const engine::TypeInfo&, engine::ObjectId&,
                  std::string& error) override {
    error = "no references here";
    return false;
  }
};

}  // namespace testkit
