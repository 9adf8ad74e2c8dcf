#pragma once
// Content paths: every file reference names a file under the asset root by a relative,
// "/"-separated path without extension ("templates/crate" is <root>/templates/crate.json).
// Paths that could leave the root ("..", absolute paths, backslashes) are refused.
#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// The folders an asset root is looked for in, in order, for the executable at `exe`: the
/// environment variable BH_ASSETS alone when it is set and not empty; else "assets" beside the
/// executable (a shipped folder), <exe>/../share/<exe's name>/assets (an install prefix), the
/// "assets" folder of each of the three folders above the executable's (a build tree inside a
/// checkout, build/<config>/<dir>/<exe>), and last "assets" in the working directory.
std::vector<std::filesystem::path> AssetRootCandidates(const std::filesystem::path& exe);

/// The folder of the running executable (/proc/self/exe); empty where it cannot be told.
std::filesystem::path ExecutableFolder();

/// The first candidate for the running executable that is a folder; nullopt when none is,
/// with the places looked in as one line in `looked` ("a, b, c").
std::optional<std::filesystem::path> FindAssetRoot(std::string* looked = nullptr);

/// The asset root when none is set: FindAssetRoot(), else "assets".
std::filesystem::path DefaultAssetRoot();

/// Checks a content path: relative, names separated by single "/", no "." or ".." names, no
/// backslashes. False with a reason in `error`.
bool CheckContentPath(std::string_view path, std::string& error);

/// How messages name the content file at `path`: "assets/<path>.json", the same on every
/// machine whatever the root is.
std::string ContentFileLabel(std::string_view path);

/// Reads and parses <root>/<path>.json; `path` must have passed CheckContentPath.
/// False with "<label>: file not found" or "<label>: bad JSON: <parser message>" in `error`.
bool ReadContentFile(const std::filesystem::path& root, std::string_view path, nlohmann::json& out,
                     std::string& error);

}  // namespace engine
