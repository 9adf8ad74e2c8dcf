/*
 * Walks a draw list in order and queues each item as a 2D renderer call, or as a 3D call with the
 * canvas matrix when the canvas is in world space. Images get their texture from a cache keyed by
 * sprite name, and texts get one of two fonts, both filled on first use. Failures are remembered
 * as well, so a bad sprite or font costs one attempt and not one per frame.
 */
#include "engine/ui/ui_painter.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "engine/log/log.h"
#include "engine/render/font.h"
#include "engine/render/icons.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/ui/ui_draw_list.h"

namespace engine {

namespace {

// Edge of the procedural sprite pictures, texels.
constexpr int kSpriteSize = 128;

Rect ToRect(const UIRect& r) {
  return {r.x, r.y, r.width, r.height};
}

// There is no default label, so compilers that check switches can point out a new enumerator.
// Until it has a case it falls through to None.
FillMethod ToFill(UIFillMethod m) {
  switch (m) {
    case UIFillMethod::Horizontal:
      return FillMethod::Horizontal;
    case UIFillMethod::Vertical:
      return FillMethod::Vertical;
    case UIFillMethod::Radial360:
      return FillMethod::Radial360;
    case UIFillMethod::None:
      break;
  }
  return FillMethod::None;
}

TextAlign ToAlign(UITextAlign a) {
  switch (a) {
    case UITextAlign::Left:
      return TextAlign::Left;
    case UITextAlign::Right:
      return TextAlign::Right;
    case UITextAlign::Center:
      break;
  }
  return TextAlign::Center;
}

TextVerticalAlign ToVerticalAlign(UITextVerticalAlign a) {
  switch (a) {
    case UITextVerticalAlign::Top:
      return TextVerticalAlign::Top;
    case UITextVerticalAlign::Bottom:
      return TextVerticalAlign::Bottom;
    case UITextVerticalAlign::Middle:
      break;
  }
  return TextVerticalAlign::Middle;
}

// A relative "/"-separated path that cannot leave the asset root.
bool IsContentPath(std::string_view path) {
  // An absolute right-hand path would replace the asset root when joined with it. Backslashes and
  // colons are refused because Windows reads them as separators and drive marks.
  if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos ||
      path.find(':') != std::string_view::npos)
    return false;
  size_t start = 0;
  // The `<=` gives a trailing slash one more round: for "ui/" the second name starts at 3, the
  // size, is empty and is refused. "ui/arrow.png" leaves the loop with start at 13, past its size
  // of 12.
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view name = path.substr(start, end - start);
    if (name.empty() || name == "." || name == "..") return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

UIPainter::UIPainter(std::filesystem::path assetRoot) : assetRoot_(std::move(assetRoot)) {}

// Defined here because the header only forward-declares Font and Texture, and unique_ptr needs the
// complete types to delete them.
UIPainter::~UIPainter() = default;

void UIPainter::Draw(Renderer& renderer, const UIDrawList& list) {
  for (const UIDrawCanvas& canvas : list.canvases()) {
    // From here on a null model means screen space. The pointer refers into the list, which must
    // stay unchanged during the loop.
    const Matrix4* model = canvas.worldSpace ? &canvas.model : nullptr;
    for (int i = canvas.firstItem; i < canvas.endItem; ++i) {
      const UIDrawItem& item = list.items()[i];
      if (item.kind == UIDrawItem::Kind::Image) {
        DrawImage(renderer, item, model);
      } else {
        DrawText(renderer, item, model);
      }
    }
  }
}

void UIPainter::DrawImage(Renderer& renderer, const UIDrawItem& item, const Matrix4* model) {
  const Rect rect = ToRect(item.rect);
  const Texture* texture = SpriteTexture(item);
  const ImageFill fill{ToFill(item.fillMethod), item.fillAmount};
  // The rounded calls take no fill, so a partial fill wins over the corner radius: a rounded image
  // at 0.5 is drawn with square corners, and at 1.0 it is rounded again.
  const bool partial = fill.method != FillMethod::None && fill.amount < 1.0f;
  if (item.cornerRadius > 0 && !partial) {
    RoundedRectStyle style;
    style.radius = item.cornerRadius;
    style.color = item.color;
    style.texture = texture;
    if (model) {
      renderer.DrawRoundedRect3D(*model, rect, style);
    } else {
      renderer.DrawRoundedRect2D(rect, style);
    }
    return;
  }
  if (model) {
    renderer.DrawImage3D(*model, rect, item.color, texture, fill);
  } else {
    renderer.DrawImage2D(rect, item.color, texture, fill);
  }
}

void UIPainter::DrawText(Renderer& renderer, const UIDrawItem& item, const Matrix4* model) {
  // Tested before FontFor, so an empty text does not cause a font to be loaded.
  if (item.text.empty() || item.fontSize <= 0) return;
  const Font* font = FontFor(item.bold);
  if (!font) return;
  const Rect rect = ToRect(item.rect);
  TextStyle style;
  style.size = item.fontSize;
  style.outlineWidth = item.outlineWidth;
  if (item.shrinkToFit) {
    // The text is measured at full size and the outline is added on both sides. A 196 by 36 text
    // with outline 2 needs 200 by 40; in a 100 by 40 rect the fit is 0.5, so size 32 becomes 16
    // and the outline 1.
    const Vector2 size = font->MeasureText(item.text, item.fontSize);
    const float w = size.x + 2 * item.outlineWidth, h = size.y + 2 * item.outlineWidth;
    const float fit =
        std::min({1.0f, w > 0 ? rect.width / w : 1.0f, h > 0 ? rect.height / h : 1.0f});
    // A rect with a negative side gives a negative fit, which becomes size 0 here. The outline
    // shrinks by the same factor to keep its proportion to the letters.
    style.size *= std::max(fit, 0.0f);
    style.outlineWidth *= std::max(fit, 0.0f);
  }
  style.color = item.color;
  style.outlineColor = item.outlineColor;
  style.align = ToAlign(item.align);
  style.verticalAlign = ToVerticalAlign(item.verticalAlign);
  if (model) {
    renderer.DrawText3D(*model, *font, item.text, rect, style);
  } else {
    renderer.DrawText2D(*font, item.text, rect, style);
  }
}

const Texture* UIPainter::SpriteTexture(const UIDrawItem& item) {
  if (item.sprite.empty() || item.sprite == "panel") return nullptr;
  // The map's transparent hash allows a lookup by string_view, so a std::string is built only on a
  // miss.
  auto it = sprites_.find(item.sprite);
  if (it == sprites_.end())
    it = sprites_.emplace(std::string(item.sprite), MakeSpriteTexture(item)).first;
  // The map owns the texture through a unique_ptr, so the returned pointer stays valid when later
  // insertions rehash the map.
  return it->second.get();
}

// Names are resolved in the order circle, registered icon, PNG file, so an icon hides a PNG of the
// same name.
std::unique_ptr<Texture> UIPainter::MakeSpriteTexture(const UIDrawItem& item) const {
  const std::string_view sprite = item.sprite;
  TextureOptions options;
  options.wrap = TextureWrap::Clamp;
  if (sprite == "circle")
    return std::make_unique<Texture>(Texture::FromImage(MakeCircleImage(kSpriteSize), options));
  if (IconMaker make = FindIcon(sprite)) {
    const PixelImage icon = make(kSpriteSize);
    // An icon maker that returns an empty picture does not end the search; the name is then tried
    // as a file.
    if (!icon.Empty()) return std::make_unique<Texture>(Texture::FromImage(icon, options));
  }
  std::string relative(sprite);
  // "ui/arrow" and "ui/arrow.png" reach the same file, but the cache is keyed by the name as
  // written and holds a texture for each.
  if (!relative.ends_with(".png")) relative += ".png";
  std::error_code error;
  const std::filesystem::path file = assetRoot_ / relative;
  // The path is checked before the disk is touched. The error_code overload reports file system
  // failures as false instead of throwing.
  if (!IsContentPath(relative) || !std::filesystem::is_regular_file(file, error)) {
    log::Error(
        "ui: Image on '{0}': sprite '{1}' is neither a built-in picture (panel, circle, a "
        "registered icon) nor a PNG file assets/{2}; drawn as a plain colour",
        item.objectName, sprite, relative);
    return nullptr;
  }
  std::optional<Texture> texture = Texture::Load(file.string(), options);
  if (!texture) return nullptr;  // Texture::Load has logged why
  return std::make_unique<Texture>(std::move(*texture));
}

const Font* UIPainter::FontFor(bool bold) {
  const int i = bold ? 1 : 0;
  // The flag decides, not the pointer: after a failed load the pointer stays null, and testing it
  // would load again for each text.
  if (!fontTried_[i]) {
    fontTried_[i] = true;
    // Font::Load logs a failure; texts in that face are then skipped.
    fonts_[i] = Font::Load(bold ? Font::kDefaultBoldPath : Font::kDefaultPath);
  }
  return fonts_[i].get();
}

}  // namespace engine
