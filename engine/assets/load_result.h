#pragma once
// The outcome of loading or writing content: ok, or one message naming the file, the object
// path and the field that is wrong (without the module tag that the log line adds).
#include <string>

namespace engine {

struct LoadResult {
  bool ok = true;
  std::string error;

  explicit operator bool() const { return ok; }
  static LoadResult Ok() { return {}; }
  static LoadResult Fail(std::string message) { return {false, std::move(message)}; }
};

}  // namespace engine
