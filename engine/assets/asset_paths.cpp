/*
 * Finds the folder that holds the assets and reads JSON content files below it. The search turns
 * the running executable's path into an ordered list of candidate folders and takes the first that
 * exists as a directory. Checking a content path and reading it are separate steps:
 * ReadContentFile joins the path to the root as given, so a caller that needs the path kept inside
 * the root runs CheckContentPath first.
 */
#include "engine/assets/asset_paths.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

namespace engine {

std::vector<std::filesystem::path> AssetRootCandidates(const std::filesystem::path& exe) {
  namespace fs = std::filesystem;
  // A non-empty BH_ASSETS is the sole candidate, so a wrong value fails the search instead of
  // falling through to another folder.
  if (const char* env = std::getenv("BH_ASSETS"); env && *env) return {fs::path(env)};
  std::vector<fs::path> candidates;
  if (!exe.empty()) {
    const fs::path folder = exe.parent_path();
    candidates.push_back(folder / "assets");
    candidates.push_back((folder / ".." / "share" / exe.filename() / "assets").lexically_normal());
    fs::path up = folder;
    // For /a/build/app/game this adds /a/build/assets, /a/assets and /assets; a shallower folder
    // stops early, at the file system root.
    for (int i = 0; i < 3 && up.has_relative_path(); ++i) {
      up = up.parent_path();
      candidates.push_back(up / "assets");
    }
  }
  candidates.push_back(fs::path("assets"));
  return candidates;
}

namespace {

std::filesystem::path ExecutablePath() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  // An empty path makes the candidate list skip the folders around the executable.
  return ec ? std::filesystem::path() : exe;
}

}  // namespace

std::filesystem::path ExecutableFolder() {
  return ExecutablePath().parent_path();
}

std::optional<std::filesystem::path> FindAssetRoot(std::string* looked) {
  const std::vector<std::filesystem::path> candidates = AssetRootCandidates(ExecutablePath());
  std::error_code ec;
  for (const std::filesystem::path& candidate : candidates)
    if (std::filesystem::is_directory(candidate, ec)) return candidate;
  if (looked) {
    looked->clear();
    for (const std::filesystem::path& candidate : candidates)
      *looked += (looked->empty() ? "" : ", ") + std::filesystem::absolute(candidate, ec).string();
  }
  return std::nullopt;
}

std::filesystem::path DefaultAssetRoot() {
  return FindAssetRoot().value_or(std::filesystem::path("assets"));
}

bool CheckContentPath(std::string_view path, std::string& error) {
  bool ok = !path.empty() && path.front() != '/' && path.back() != '/' &&
            path.find('\\') == std::string_view::npos && path.find('\0') == std::string_view::npos;
  // The last part moves start to size + 1, which ends the loop; "a//b" fails on its empty middle
  // part.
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
  const std::filesystem::path file = root / (std::string(path) + ".json");
  std::error_code ec;
  std::ifstream in;
  // On Linux a directory can open as a stream, so the type is tested first.
  if (std::filesystem::is_regular_file(file, ec)) in.open(file, std::ios::binary);
  if (!in.is_open() || !in) {
    error = label + ": file not found";
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  try {
    // A parse error throws before the assignment, so out keeps its old value on failure.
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
