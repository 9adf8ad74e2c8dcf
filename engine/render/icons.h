#pragma once
// Named procedural icons for UI sprites. The game registers a maker under the sprite name an
// Image uses ("icon_<name>"); the UI painter asks for it before looking for a PNG file, the
// first time it draws that sprite. A maker may carry its own recipe:
//
//   engine::RegisterIcon("icon_gem", [colour](int size) { return MakeGem(colour, size); });
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/image.h"

namespace engine {

/// Draws a size × size RGBA picture (size at least 8). It must not refer to anything that may
/// die before the registry (it lives for the process): capture recipes by value.
using IconMaker = std::function<PixelImage(int size)>;

/// Registers `make` under `sprite`; registering a name again replaces its maker. A null maker
/// removes the name.
void RegisterIcon(std::string_view sprite, IconMaker make);
/// The maker registered under `sprite` (exact, case-sensitive); an empty one when none.
IconMaker FindIcon(std::string_view sprite);
/// Every registered sprite name, sorted.
std::vector<std::string> IconNames();

}  // namespace engine
