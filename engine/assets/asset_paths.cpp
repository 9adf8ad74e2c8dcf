/*
 * Finds the asset folder, checks content paths and turns a checked path into parsed JSON.
 * ReadContentFile does not check the path itself, so callers run CheckContentPath first. Failures
 * come back as false with a message that uses the label, not the real location on disk.
 */
#include "engine/assets/asset_paths.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

namespace engine {

std::filesystem::path DefaultAssetRoot() {
  namespace fs = std::filesystem;
  if (const char* env = std::getenv("BH_ASSETS"); env && *env) return fs::path(env);
  std::error_code ec;
  if (fs::is_directory("assets", ec)) return fs::path("assets");
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  // The exe's own folder is the starting point: /w/build/dev/game gives /w/build/dev/../../assets,
  // which normalizes to /w/assets.
  if (!ec) return (exe.parent_path() / ".." / ".." / "assets").lexically_normal();
  return fs::path("assets");
}

bool CheckContentPath(std::string_view path, std::string& error) {
  bool ok = !path.empty() && path.front() != '/' && path.back() != '/' &&
            path.find('\\') == std::string_view::npos && path.find('\0') == std::string_view::npos;
  // Takes one name per turn and stops at the first bad one. "a//b" fails on the empty name between
  // the slashes, while "a..b" passes because only a whole name of "." or ".." is refused.
  for (size_t start = 0; ok && start <= path.size();) {
    size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) slash = path.size();
    std::string_view name = path.substr(start, slash - start);
    ok = !name.empty() && name != "." && name != "..";
    start = slash + 1;
  }
  if (!ok)
    error = "path \"" + std::string(path) + "\" must be a relative path inside the asset root";
  return ok;
}

std::string ContentFileLabel(std::string_view path) {
  return "assets/" + std::string(path) + ".json";
}

bool ReadContentFile(const std::filesystem::path& root, std::string_view path, nlohmann::json& out,
                     std::string& error) {
  const std::string label = ContentFileLabel(path);
  // The extension is appended as text, so a dot in the name survives: "data/v1.2" becomes
  // "data/v1.2.json".
  const std::filesystem::path file = root / (std::string(path) + ".json");
  std::error_code ec;
  std::ifstream in;
  if (std::filesystem::is_regular_file(file, ec)) in.open(file, std::ios::binary);
  if (!in.is_open() || !in) {
    error = label + ": file not found";
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  try {
    out = nlohmann::json::parse(text.str());
  } catch (const nlohmann::json::exception& e) {
    // Drop nlohmann's "[json.exception.parse_error.101] " prefix.
    std::string what = e.what();
    if (size_t close = what.find("] "); what.rfind("[json.", 0) == 0 && close != std::string::npos)
      what = what.substr(close + 2);
    error = label + ": bad JSON: " + what;
    return false;
  }
  return true;
}

}  // namespace engine
