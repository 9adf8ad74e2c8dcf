// The renderer's quad-based drawing: billboards, lines, and the UI shapes shared by the 2D
// overlay and world-space UI.
#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/render/font.h"
#include "engine/render/renderer.h"

namespace engine {

namespace {

// Turns UI shapes, text, particles and lines into four-vertex quads appended to a sprite batch.
// The 2D and 3D entry points differ only in passing null or a model matrix to a shared Emit
// helper. Those helpers all end in EmitQuad, where that pointer picks the overlay or world batch
// and decides whether corners are transformed. Billboards and lines skip the helpers and write
// world-space corners straight into the world batch, using the camera position and axes, which
// must already be set for the frame.
Vector4 ToVector4(const Color& c) {
  return {c.r, c.g, c.b, c.a};
}

// Start angle (radians from +x, anticlockwise) of a radial fill.
float RadialStart(FillOrigin origin) {
  switch (origin) {
    case FillOrigin::Right:
      return 0.0f;
    case FillOrigin::Top:
      return 0.5f * math::kPi;
    case FillOrigin::Left:
      return math::kPi;
    case FillOrigin::Auto:
    case FillOrigin::Bottom:
      break;
  }
  // Auto and Bottom land here: -90 degrees, the midpoint of the bottom edge with y up.
  return -0.5f * math::kPi;
}

// Empty text counts as one line and a trailing newline adds an empty one, so "a\n" gives 2. This
// matches the lines EmitText steps through, which vertical alignment relies on.
int CountLines(std::string_view text) {
  return 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

}  // namespace

void Renderer::EmitQuad(const Matrix4* model, GLuint texture, const Rect& r, const Rect& uv,
                        Color color, Color color2, const Vector4& params, SpriteShape shape,
                        const Rect& local) {
  SpriteVertex* v = BatchFor(model).Quad(texture, shape);
  // Corners run bottom-left, bottom-right, top-right, top-left. Position, uv and local share these
  // factors, so the three stay matched at each corner.
  const float fx[4] = {0, 1, 1, 0};
  const float fy[4] = {0, 0, 1, 1};
  const Vector4 c = ToVector4(color), c2 = ToVector4(color2);
  for (int i = 0; i < 4; ++i) {
    Vector3 p{r.x + fx[i] * r.width, r.y + fy[i] * r.height, 0.0f};
    // The w component is dropped without a divide, so the model matrix has to be affine.
    if (model != nullptr) p = Vector3(*model * Vector4(p, 1.0f));
    v[i].position = p;
    v[i].uv = {uv.x + fx[i] * uv.width, uv.y + fy[i] * uv.height};
    v[i].color = c;
    v[i].color2 = c2;
    v[i].params = params;
    v[i].local = {local.x + fx[i] * local.width, local.y + fy[i] * local.height};
  }
}

void Renderer::EmitRect(const Matrix4* model, const Rect& rect, Color color, const Texture* texture,
                        const Rect& uv) {
  // Zero and negative sizes draw nothing, so a rect cannot mirror a picture. The uv rect is not
  // checked, and a negative uv width does mirror it.
  if (rect.width <= 0.0f || rect.height <= 0.0f || color.a <= 0.0f) return;
  EmitQuad(model, TextureId(texture), rect, uv, color, color, Vector4(0.0f), SpriteShape::Plain,
           Rect{});
}

void Renderer::EmitImage(const Matrix4* model, const Rect& rect, Color color,
                         const Texture* texture, const ImageFill& fill) {
  const float amount = math::Clamp01(fill.amount);
  // A full radial fill takes the plain path too, so it needs no angle parameters.
  if (fill.method == FillMethod::None || amount >= 1.0f) {
    EmitRect(model, rect, color, texture, {0, 0, 1, 1});
    return;
  }
  if (amount <= 0.0f) return;
  Rect r = rect;
  Rect uv{0, 0, 1, 1};
  switch (fill.method) {
    case FillMethod::Horizontal:
      // Rect and uv shrink together, so the picture is cropped rather than squeezed. With x 10,
      // width 200 and amount 0.25, the quad is 50 wide and shows u 0 to 0.25; from the right it
      // starts at x 160 and shows u 0.75 to 1.
      r.width *= amount;
      uv.width = amount;
      if (fill.origin == FillOrigin::Right) {
        r.x = rect.x + rect.width - r.width;
        uv.x = 1.0f - amount;
      }
      EmitRect(model, r, color, texture, uv);
      return;
    case FillMethod::Vertical:
      r.height *= amount;
      uv.height = amount;
      // Only Top moves the strip; any other origin fills from the bottom.
      if (fill.origin == FillOrigin::Top) {
        r.y = rect.y + rect.height - r.height;
        uv.y = 1.0f - amount;
      }
      EmitRect(model, r, color, texture, uv);
      return;
    case FillMethod::Radial360: {
      // EmitRect makes this check for the other fills, but the radial one goes directly to
      // EmitQuad.
      if (rect.width <= 0.0f || rect.height <= 0.0f || color.a <= 0.0f) return;
      const Vector4 params{amount, RadialStart(fill.origin), fill.clockwise ? 1.0f : -1.0f, 0};
      // The quad keeps its full size, and the fill travels in params. Local coordinates run -1 to
      // 1 on both axes around the centre, so in a non-square rect a local angle differs from the
      // one on screen.
      EmitQuad(model, TextureId(texture), rect, uv, color, color, params, SpriteShape::Radial,
               Rect{-1, -1, 2, 2});
      return;
    }
    case FillMethod::None:
      break;
  }
}

void Renderer::EmitRounded(const Matrix4* model, const Rect& rect, const RoundedRectStyle& style) {
  // Unlike EmitRect, this does not test the fill's alpha, because a border may still show around a
  // transparent fill.
  if (rect.width <= 0.0f || rect.height <= 0.0f) return;
  const float halfW = 0.5f * rect.width, halfH = 0.5f * rect.height;
  // A 100 × 40 panel with radius 30 gets 20. Both halves are positive here, so the clamp's bounds
  // are in order.
  const float radius = std::clamp(style.radius, 0.0f, std::min(halfW, halfH));
  // One unit of margin so the anti-aliased edge is not cut off by the quad.
  constexpr float pad = 1.0f;
  const Rect outer{rect.x - pad, rect.y - pad, rect.width + 2 * pad, rect.height + 2 * pad};
  // The uv range grows with the margin so that 0..1 still spans the original rect. For width 100
  // it runs from -0.01 to 1.01.
  const Rect uv{-pad / rect.width, -pad / rect.height, outer.width / rect.width,
                outer.height / rect.height};
  // Local is the offset from the rect's centre in rect units, the same units as the half sizes,
  // radius and border in params. A model matrix therefore does not change the corner's
  // proportions.
  const Rect local{-halfW - pad, -halfH - pad, outer.width, outer.height};
  const Vector4 params{halfW, halfH, radius, std::max(style.borderWidth, 0.0f)};
  EmitQuad(model, TextureId(style.texture), outer, uv, style.color, style.borderColor, params,
           SpriteShape::Rounded, local);
}

void Renderer::EmitText(const Matrix4* model, const Font& font, std::string_view text,
                        Vector2 baseline, const TextStyle& style) {
  if (text.empty() || style.size <= 0.0f) return;
  // Glyph boxes, advances and kerning are in bake-size units; this factor brings them to the
  // requested size.
  const float scale = style.size / font.BakeSize();
  // The outline stays within 90% of the scaled padding: padding 8 at scale 0.5 allows 3.6.
  const float maxOutline = 0.9f * font.SdfPadding() * scale;
  const float outline = std::clamp(style.outlineWidth, 0.0f, maxOutline);
  const Vector4 params{font.SdfPadding() / 128.0f * scale, outline, 0, 0};
  const GLuint atlas = font.Atlas().Id();
  const float lineHeight = font.LineHeight(style.size);
  float y = baseline.y;
  size_t lineStart = 0;
  // Equality is allowed so that a trailing newline still reaches its empty last line; substr
  // accepts a start equal to the size.
  while (lineStart <= text.size()) {
    // This view runs to the end of the whole text, not to the next newline, so the glyph loop has
    // to stop at '\n' itself.
    const std::string_view line = text.substr(lineStart);
    const float width = font.LineWidth(line, style.size);
    float x = baseline.x;
    if (style.align == TextAlign::Center) x -= 0.5f * width;
    if (style.align == TextAlign::Right) x -= width;
    // Reset for each line, so kerning never reaches across a line break.
    const Font::Glyph* prev = nullptr;
    size_t pos = 0;
    while (pos < line.size()) {
      const uint32_t cp = DecodeUtf8(line, pos);
      if (cp == '\n') break;
      // DecodeUtf8 has already moved pos on, so skipping here cannot stall the loop. The pen and
      // prev stay as they were.
      if (cp == '\r') continue;
      const Font::Glyph& g = font.Find(cp);
      if (prev != nullptr) x += font.Kerning(*prev, g) * scale;
      if (g.visible) {
        const Rect quad{x + g.x0 * scale, y + g.y0 * scale, (g.x1 - g.x0) * scale,
                        (g.y1 - g.y0) * scale};
        const Rect uv{g.u0, g.v0, g.u1 - g.u0, g.v1 - g.v0};
        EmitQuad(model, atlas, quad, uv, style.color, style.outlineColor, params, SpriteShape::Text,
                 Rect{});
      }
      // Invisible glyphs emit no quad but still move the pen and take part in kerning.
      x += g.advance * scale;
      prev = &g;
    }
    // A byte search is enough, since UTF-8 never uses the newline byte inside a longer sequence.
    const size_t newline = line.find('\n');
    if (newline == std::string_view::npos) break;
    lineStart += newline + 1;
    y -= lineHeight;
  }
}

void Renderer::EmitTextInRect(const Matrix4* model, const Font& font, std::string_view text,
                              const Rect& rect, const TextStyle& style) {
  const int lines = CountLines(text);
  const float ascent = font.Ascent(style.size);
  const float descent = font.Descent(style.size);
  // Measured from the first line's ascent to the last line's descent. Two lines with line height
  // 40, ascent 30 and descent 10 make 80.
  const float blockHeight = (lines - 1) * font.LineHeight(style.size) + ascent + descent;
  Vector2 baseline{rect.x, rect.y + rect.height - ascent};
  if (style.verticalAlign == TextVerticalAlign::Middle) {
    // In a rect at y 0 with height 200, a block of 80 and ascent 30 put the first baseline at 110,
    // so the block spans 140 down to 60. A block taller than the rect sticks out equally at both
    // ends.
    baseline.y = rect.y + 0.5f * (rect.height + blockHeight) - ascent;
  } else if (style.verticalAlign == TextVerticalAlign::Bottom) {
    baseline.y = rect.y + blockHeight - ascent;
  }
  // This sets only the anchor; EmitText then shifts each line by its own width.
  if (style.align == TextAlign::Center) baseline.x = rect.x + 0.5f * rect.width;
  if (style.align == TextAlign::Right) baseline.x = rect.x + rect.width;
  EmitText(model, font, text, baseline, style);
}

void Renderer::DrawRect2D(const Rect& rect, Color color, const Texture* texture, const Rect& uv) {
  // The assert vanishes in builds with NDEBUG, so keeping calls inside a frame is up to the
  // caller.
  assert(inFrame_);
  EmitRect(nullptr, rect, color, texture, uv);
}

void Renderer::DrawImage2D(const Rect& rect, Color color, const Texture* texture,
                           const ImageFill& fill) {
  assert(inFrame_);
  EmitImage(nullptr, rect, color, texture, fill);
}

void Renderer::DrawRoundedRect2D(const Rect& rect, const RoundedRectStyle& style) {
  assert(inFrame_);
  EmitRounded(nullptr, rect, style);
}

void Renderer::DrawText2D(const Font& font, std::string_view text, Vector2 baseline,
                          const TextStyle& style) {
  assert(inFrame_);
  EmitText(nullptr, font, text, baseline, style);
}

void Renderer::DrawText2D(const Font& font, std::string_view text, const Rect& rect,
                          const TextStyle& style) {
  assert(inFrame_);
  EmitTextInRect(nullptr, font, text, rect, style);
}

void Renderer::DrawRect3D(const Matrix4& model, const Rect& rect, Color color,
                          const Texture* texture, const Rect& uv) {
  assert(inFrame_);
  // The matrix is applied while emitting and its address is not kept, so a temporary is fine.
  EmitRect(&model, rect, color, texture, uv);
}

void Renderer::DrawImage3D(const Matrix4& model, const Rect& rect, Color color,
                           const Texture* texture, const ImageFill& fill) {
  assert(inFrame_);
  EmitImage(&model, rect, color, texture, fill);
}

void Renderer::DrawRoundedRect3D(const Matrix4& model, const Rect& rect,
                                 const RoundedRectStyle& style) {
  assert(inFrame_);
  EmitRounded(&model, rect, style);
}

void Renderer::DrawText3D(const Matrix4& model, const Font& font, std::string_view text,
                          Vector2 baseline, const TextStyle& style) {
  assert(inFrame_);
  EmitText(&model, font, text, baseline, style);
}

void Renderer::DrawText3D(const Matrix4& model, const Font& font, std::string_view text,
                          const Rect& rect, const TextStyle& style) {
  assert(inFrame_);
  EmitTextInRect(&model, font, text, rect, style);
}

void Renderer::DrawBillboards(std::span<const Billboard> particles, const Texture* texture) {
  assert(inFrame_);
  const GLuint id = texture != nullptr ? texture->Id() : particle_.Id();
  const float fx[4] = {-1, 1, 1, -1};
  const float fy[4] = {-1, -1, 1, 1};
  for (const Billboard& b : particles) {
    // Tested before a quad is requested, so skipped particles take no space in the batch.
    if (b.size <= 0.0f || b.color.a <= 0.0f) continue;
    SpriteVertex* v = world_.Quad(id);
    const float half = 0.5f * b.size;
    const Vector4 c = ToVector4(b.color);
    for (int i = 0; i < 4; ++i) {
      // Every particle uses the same camera axes, so the quads lie parallel to the view plane
      // instead of each turning towards the camera's position.
      v[i].position = b.position + cameraRight_ * (fx[i] * half) + cameraUp_ * (fy[i] * half);
      v[i].uv = {0.5f + 0.5f * fx[i], 0.5f + 0.5f * fy[i]};
      v[i].color = c;
      v[i].color2 = c;
      v[i].params = Vector4(0.0f);
      v[i].local = {0, 0};
    }
  }
}

void Renderer::DrawLine(std::span<const Vector3> points, const LineStyle& style) {
  assert(inFrame_);
  const size_t n = points.size();
  if (n < 2 || style.width <= 0.0f || style.color.a <= 0.0f) return;
  // Each point gets a sideways offset perpendicular to the line and to the view ray, using
  // the average direction of its two segments so joints stay closed.
  lineSides_.resize(n);
  // These arrays are members so that their memory is reused from one line to the next.
  lineDistances_.resize(n);
  lineDistances_[0] = 0.0f;
  for (size_t i = 1; i < n; ++i) {
    lineDistances_[i] = lineDistances_[i - 1] + glm::length(points[i] - points[i - 1]);
  }
  for (size_t i = 0; i < n; ++i) {
    // End points have one neighbour and use their single segment. Inner points use the span
    // between both neighbours, so the longer segment weighs more.
    const Vector3 tangent = points[std::min(i + 1, n - 1)] - points[i == 0 ? 0 : i - 1];
    Vector3 side = glm::cross(tangent, cameraPosition_ - points[i]);
    const float length = glm::length(side);
    // The cross product vanishes when the line points straight at the camera or the neighbours
    // coincide; the camera's up axis then avoids a division by zero.
    side = length > 1e-8f ? side / length : cameraUp_;
    lineSides_[i] = side * (0.5f * style.width);
  }
  const float total = lineDistances_[n - 1];
  // Stretch divides by the total: distances 0, 3 and 7 give u 0, 0.43 and 1. A line of no length
  // gets u 0 throughout.
  const float uScale =
      style.textureMode == LineTextureMode::Stretch ? (total > 1e-8f ? 1.0f / total : 0.0f) : 1.0f;
  const GLuint id = TextureId(style.texture);
  const Vector4 c = ToVector4(style.color);
  for (size_t i = 0; i + 1 < n; ++i) {
    SpriteVertex* v = world_.Quad(id);
    // The end corners of one segment are exactly the start corners of the next, so the ribbon has
    // no gaps. v is 0 on the minus side and 1 on the plus side.
    const Vector3 corners[4] = {points[i] - lineSides_[i], points[i + 1] - lineSides_[i + 1],
                                points[i + 1] + lineSides_[i + 1], points[i] + lineSides_[i]};
    const float us[4] = {lineDistances_[i], lineDistances_[i + 1], lineDistances_[i + 1],
                         lineDistances_[i]};
    const float vs[4] = {0, 0, 1, 1};
    for (int k = 0; k < 4; ++k) {
      v[k].position = corners[k];
      // Scale applies before offset: in Tile mode, 3 metres along with scale 2 and offset 0.5
      // gives u 6.5.
      v[k].uv = {us[k] * uScale * style.textureScale.x + style.textureOffset.x,
                 vs[k] * style.textureScale.y + style.textureOffset.y};
      v[k].color = c;
      v[k].color2 = c;
      v[k].params = Vector4(0.0f);
      v[k].local = {0, 0};
    }
  }
}

}  // namespace engine
