// Brickhaul: the windowed game and the headless runner.
#include <cstdio>
#include <string>
#include <vector>

#include "app/level_checks.h"
#include "app/options.h"
#include "app/runner.h"
#include "engine/assets/asset_paths.h"
#include "engine/log/crash_report.h"
#include "engine/scene/validator.h"

// Exits with 2 when the command line is refused and with 1 when validation finds no asset folder
// or a level fault; otherwise the validator or the run decides the code.
int main(int argc, char** argv) {
  engine::log::InstallCrashReport("brickhaul");
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  std::optional<AppOptions> options = ParseOptions(args, error);
  if (!options) {
    std::fprintf(stderr, "brickhaul: %s\n%s", error.c_str(), UsageText().c_str());
    return 2;
  }
  if (options->command == "validate") {
    std::string looked;
    const std::optional<std::filesystem::path> root =
        options->assetRoot.empty() ? engine::FindAssetRoot(&looked)
                                   : std::filesystem::path(options->assetRoot);
    if (!root) {
      std::fprintf(stderr,
                   "brickhaul: no asset folder found (looked in %s); set BH_ASSETS or "
                   "give --assets DIR\n",
                   looked.c_str());
      return 1;
    }
    // The level checks load scenes, so they wait until the content files have passed. Their count
    // is reduced to 0 or 1 because a POSIX exit status keeps eight bits, where 256 faults would
    // read as success.
    if (const int rc = engine::ValidateAssets(root->string()); rc != 0) return rc;
    return CheckLevels(*root) == 0 ? 0 : 1;
  }
  if (options->command == "drive") return RunDrive(*options);
  return RunGame(*options);
}
