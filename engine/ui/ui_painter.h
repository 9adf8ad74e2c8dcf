#pragma once
// UIPainter: queues a UIDrawList into the Renderer and owns what that needs: the regular and
// bold DejaVu fonts and the sprite textures (built-in pictures and PNG files), each made once
// on first use. Must be destroyed while the GL context that made them lives (dropping them
// after it is safe but leaks nothing only then). Main/render thread only.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/math/math.h"

namespace engine {

class Font;
class Renderer;
class Texture;
class UIDrawList;
struct UIDrawItem;

class UIPainter {
 public:
  /// `assetRoot`: folder that PNG sprites are read from.
  explicit UIPainter(std::filesystem::path assetRoot);
  ~UIPainter();
  UIPainter(const UIPainter&) = delete;
  UIPainter& operator=(const UIPainter&) = delete;

  /// Queues every item; call between Renderer::BeginFrame and EndFrame.
  void Draw(Renderer& renderer, const UIDrawList& list);

 private:
  struct StringHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };

  void DrawImage(Renderer& renderer, const UIDrawItem& item, const Matrix4* model);
  void DrawText(Renderer& renderer, const UIDrawItem& item, const Matrix4* model);
  /// The sprite's texture; nullptr for a plain colour, "panel", or a sprite that failed.
  const Texture* SpriteTexture(const UIDrawItem& item);
  std::unique_ptr<Texture> MakeSpriteTexture(const UIDrawItem& item) const;
  const Font* FontFor(bool bold);

  std::filesystem::path assetRoot_;
  // Null entries remember sprites that could not be made, so each is reported once.
  std::unordered_map<std::string, std::unique_ptr<Texture>, StringHash, std::equal_to<>> sprites_;
  std::unique_ptr<Font> fonts_[2];  // regular, bold
  bool fontTried_[2] = {false, false};
};

}  // namespace engine
