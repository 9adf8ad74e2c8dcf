/*
 * Resolves texture names to GPU textures and remembers each outcome, failures included. Find
 * answers from the map and calls Make just for a name it has not met; Make tries the built-in
 * pictures, then a file.
 */
#include "engine/render/texture_library.h"

#include "engine/assets/asset_paths.h"
#include "engine/log/log.h"
#include "engine/render/builtin_textures.h"

namespace engine {

TextureLibrary::Lookup TextureLibrary::Find(const std::string& name, std::string_view user) {
  if (name.empty()) return {};
  auto it = textures_.find(name);
  if (it == textures_.end()) it = textures_.emplace(name, Make(name, user)).first;
  if (!it->second) return {nullptr, true};
  // The pointer stays good while the library lives: entries are not erased, and unordered_map
  // keeps its elements in place when it rehashes.
  return {&*it->second, false};
}

std::optional<Texture> TextureLibrary::Make(const std::string& name, std::string_view user) {
  // Built-in names come first, so a file of the same name is not reached.
  if (std::optional<BuiltinTexture> builtin = MakeBuiltinTexture(name))
    return Texture::FromImage(builtin->image, builtin->options);
  // Otherwise a PNG under the asset root; the extension may be left out.
  std::string path = name;
  if (std::filesystem::path(path).extension().empty()) path += ".png";
  std::string error;
  if (!CheckContentPath(path, error)) {
    log::Error("render: {0}: texture \"{1}\": {2}", user, name, error);
    return std::nullopt;
  }
  const std::filesystem::path file = assetRoot_() / path;
  // Checked apart from loading so that an absent file gets the message listing the built-in names.
  if (!std::filesystem::is_regular_file(file)) {
    log::Error("render: {0}: texture \"{1}\" is not built in ({2}) and assets/{3} does not exist",
               user, name, BuiltinTextureNames(), path);
    return std::nullopt;
  }
  std::optional<Texture> loaded = Texture::Load(file.string());
  if (!loaded)
    log::Error("render: {0}: texture \"{1}\": assets/{2} cannot be read", user, name, path);
  return loaded;
}

}  // namespace engine
