#pragma once
// Content paths: every file reference names a file under the asset root by a relative,
// "/"-separated path without extension ("templates/crate" is <root>/templates/crate.json).
// Paths that could leave the root ("..", absolute paths, backslashes) are refused.
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

/// The asset root when none is set: the environment variable BH_ASSETS when set and not
/// empty; else "assets" in the working directory when that folder exists; else the folder
/// ../../assets beside the executable (build/<dir>/<exe> in a checkout).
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
