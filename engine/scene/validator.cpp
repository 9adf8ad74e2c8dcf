/*
 * Checks a content folder by loading its files for real. The folder is listed and sorted first;
 * then each path goes through the path check, the JSON read, Classify and CheckFile, and the first
 * failure ends the run with 1. Each load gets its own World and the store reached through it, so
 * nothing loaded for one file can hide a fault in the next. The log is captured around the load
 * because a loader can return success and still have logged an error.
 */
#include "engine/scene/validator.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/assets/asset_paths.h"
#include "engine/assets/asset_store.h"
#include "engine/log/log.h"
#include "engine/scene/scene_build.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

enum class Kind { kScene, kTemplate, kAsset, kOther };

// The folder decides before the contents: a file under scenes/ without any scene key still goes to
// the scene build instead of being skipped.
Kind Classify(const std::string& path, const nlohmann::json& doc) {
  if (path.rfind("scenes/", 0) == 0) return Kind::kScene;
  if (path.rfind("templates/", 0) == 0) return Kind::kTemplate;
  if (!doc.is_object()) return Kind::kOther;
  if (doc.contains("objects") || doc.contains("scene")) return Kind::kScene;
  if (doc.contains("template")) return Kind::kTemplate;
  if (doc.contains("asset")) return Kind::kAsset;
  return Kind::kOther;
}

/// Loads one file in its own World; false after logging the failure.
bool LoadFile(const fs::path& root, const std::string& path, Kind kind) {
  World scratch;
  AssetStore& store = AssetStore::Of(scratch);
  store.SetRoot(root);
  std::string error;
  switch (kind) {
    case Kind::kScene: {
      // Under scenes/ a scene opens by the rest of its path; elsewhere by its file name.
      const std::string name =
          path.rfind("scenes/", 0) == 0 ? path.substr(7) : path.substr(path.rfind('/') + 1);
      // "scenes/ui/menu" is opened as "ui/menu" and "levels/menu" as "menu"; a path without a
      // slash stays whole, because npos + 1 wraps to 0.
      SceneBuild build(scratch, name, path);
      // Step runs only after Begin succeeds, so error holds the message of whichever failed.
      const bool ok = build.Begin(error) && build.Step(SIZE_MAX, error);
      build.Discard();
      if (!ok) log::Error("scene: {0}", error);
      return ok;
    }
    case Kind::kTemplate:
      if (store.LoadTemplate(path, error)) return true;
      log::Error("scene: {0}", error);
      return false;
    case Kind::kAsset:
      if (store.LoadAsset(path, Asset::StaticType(), error)) return true;
      log::Error("assets: {0}", error);
      return false;
    case Kind::kOther:
      return true;
  }
  return true;
}

/// A file is clean when it loads and nothing logs an error while it does: a data asset may
/// check itself when it loads (OnLoaded) and report what is wrong as error lines.
bool CheckFile(const fs::path& root, const std::string& path, Kind kind) {
  LogCapture capture;
  if (!LoadFile(root, path, kind)) return false;
  for (const LogLine& line : capture.Lines()) {
    if (line.level != LogLevel::Error) continue;
    log::Error("validate: {0}: an error was logged while it loaded", ContentFileLabel(path));
    return false;
  }
  return true;
}

}  // namespace

int ValidateAssets(const std::string& assetRoot) {
  const fs::path root(assetRoot);
  std::error_code ec;
  if (!fs::is_directory(root, ec)) {
    log::Error("validate: the asset root {0} is not a folder", assetRoot);
    return 1;
  }
  std::vector<std::string> paths;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    if (!it->is_regular_file(ec) || it->path().extension() != ".json") continue;
    // Content paths are relative, use forward slashes and drop the 5 characters of ".json":
    // "scenes/main.json" becomes "scenes/main".
    std::string rel = it->path().lexically_relative(root).generic_string();
    paths.push_back(rel.substr(0, rel.size() - 5));
  }
  if (ec) {
    log::Error("validate: cannot list {0}: {1}", assetRoot, ec.message());
    return 1;
  }
  // Directory iteration has no fixed order; sorting makes the first failure reported the same on
  // each run.
  std::sort(paths.begin(), paths.end());

  int checked = 0, skipped = 0;
  for (const std::string& path : paths) {
    std::string error;
    if (!CheckContentPath(path, error)) {
      log::Error("validate: {0}: {1}", ContentFileLabel(path), error);
      return 1;
    }
    nlohmann::json doc;
    if (!ReadContentFile(root, path, doc, error)) {
      log::Error(
          "{0}: {1}",
          path.rfind("scenes/", 0) == 0 || path.rfind("templates/", 0) == 0 ? "scene" : "assets",
          error);
      return 1;
    }
    const Kind kind = Classify(path, doc);
    // A skipped file has still passed the path check and the JSON read, so malformed JSON of
    // another format fails the run too.
    if (kind == Kind::kOther) {
      ++skipped;
      continue;
    }
    if (!CheckFile(root, path, kind)) return 1;
    ++checked;
  }
  log::Info("validate: {0} files clean ({1} other JSON files skipped)", checked, skipped);
  return 0;
}

}  // namespace engine
