#pragma once
// The GPU textures that materials and particle systems name: built-in pictures
// (builtin_textures.h) or PNG files under the asset root, each made on first use and kept.
// An unknown name is logged once and reads as missing from then on.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/render/texture.h"

namespace engine {

class TextureLibrary {
 public:
  /// `assetRoot` is asked at each first use (the root may be set after construction).
  explicit TextureLibrary(std::function<std::filesystem::path()> assetRoot)
      : assetRoot_(std::move(assetRoot)) {}

  struct Lookup {
    /// Null for an empty name (plain white) or a missing texture.
    const Texture* texture = nullptr;
    bool missing = false;
  };
  /// The texture `name` stands for; `user` names the material or component in the one log
  /// line written for an unknown name. Needs a current GL context on first use of a name.
  Lookup Find(const std::string& name, std::string_view user);

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::optional<Texture> Make(const std::string& name, std::string_view user);

  std::function<std::filesystem::path()> assetRoot_;
  // Missing names map to nullopt, so they are reported once.
  std::unordered_map<std::string, std::optional<Texture>, Hash, std::equal_to<>> textures_;
};

}  // namespace engine
