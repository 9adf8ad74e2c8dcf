#pragma once
// Named procedural icons for UI sprites. The game registers a maker under the sprite name an
// Image uses ("icon_<name>"); the UI painter asks for it before looking for a PNG file.
// Registration usually happens at static initialisation, from the library that draws them:
//
//   [[maybe_unused]] const bool registered = (engine::RegisterIcon("icon_gem", MakeGem), true);
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/image.h"

namespace engine {

/// Draws a size × size RGBA picture (size at least 8).
using IconMaker = PixelImage (*)(int size);

/// Registers `make` under `sprite`; registering a name again replaces its maker. A null maker
/// removes the name.
void RegisterIcon(std::string_view sprite, IconMaker make);
/// The maker registered under `sprite` (exact, case-sensitive); nullptr when none.
IconMaker FindIcon(std::string_view sprite);
/// Every registered sprite name, sorted.
std::vector<std::string> IconNames();

}  // namespace engine
