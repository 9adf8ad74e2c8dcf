#pragma once
// The content validator behind the app's `validate` command.
#include <string>

namespace engine {

/// Loads every content file under `assetRoot`, each in a scratch World: scenes are built and
/// discarded without activation (no game code runs), templates and data assets are loaded.
/// Files under scenes/ must be scene files and under templates/ template files; any other
/// .json file is classified by its top-level key ("objects"/"scene", "template", "asset")
/// and skipped when it has none (another format); such a scene is checked under its file name.
/// Files go in path order; the first failure is logged as the loaders log it ("scene: …" or
/// "assets: …") and the result is 1. A file that loads but logs an error line while loading
/// (a data asset's own check in OnLoaded) fails too, with "validate: <file>: an error was
/// logged while it loaded" after the error. A clean tree logs "validate: <n> files clean" and gives
/// 0. Valid when no World is mid-frame.
int ValidateAssets(const std::string& assetRoot);

}  // namespace engine
