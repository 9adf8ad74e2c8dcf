/*
 * Paints small icons by evaluating distance functions at every pixel and blending the results into
 * a float canvas. A request looks its shape up in one table, completes the palette from the first
 * colour, runs the shape's draw function and converts the canvas to bytes. Draw functions paint
 * back to front, since later fills cover earlier ones. They index the palette without checks, so a
 * table entry must list one shade for each colour its function reads beyond the first.
 */
#include "game/items/resource_icons.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <functional>
#include <vector>

#include "engine/log/log.h"
#include "engine/math/math.h"

using engine::Color;
using engine::PixelImage;
using engine::Rgba8;
using engine::Vector2;
namespace math = engine::math;

namespace {

// Shapes are signed distances in icon units (0..1 across, y up): negative inside.
using Shape = std::function<float(Vector2)>;

// Turns counterclockwise for positive degrees with y up: (1, 0) by 90 becomes (0, 1).
Vector2 Rotate(Vector2 p, float degrees) {
  const float a = degrees * math::kDeg2Rad;
  const float c = std::cos(a), s = std::sin(a);
  return {c * p.x - s * p.y, s * p.x + c * p.y};
}

Shape RoundBox(Vector2 centre, Vector2 half, float radius, float degrees = 0.0f) {
  return [=](Vector2 p) {
    // The sample point is turned back instead of turning the box, and abs folds it into one
    // quadrant. The radius is taken off `half` first, so `half` is the outer size with the
    // rounding included.
    const Vector2 q = glm::abs(Rotate(p - centre, -degrees)) - half + Vector2(radius);
    // The first term counts outside the inner box, the second inside it. At the centre of a brick
    // (half 0.19 by 0.12, radius 0.04) this gives 0 - 0.08 - 0.04 = -0.12, the distance to the
    // nearest edge.
    return glm::length(glm::max(q, Vector2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
  };
}

Shape Circle(Vector2 centre, float radius) {
  return [=](Vector2 p) { return glm::length(p - centre) - radius; };
}

Shape Ellipse(Vector2 centre, Vector2 radii, float degrees = 0.0f) {
  return [=](Vector2 p) {
    const Vector2 q = Rotate(p - centre, -degrees) / radii;
    // Approximate: the edge itself is exact, but distances are scaled by the smaller radius. An
    // outline therefore comes out wider at the long ends: for radii 0.22 and 0.17, growing by
    // 0.035 adds about 0.045 there.
    return (glm::length(q) - 1.0f) * std::min(radii.x, radii.y);
  };
}

Shape Segment(Vector2 a, Vector2 b, float halfWidth) {
  return [=](Vector2 p) {
    const Vector2 ab = b - a;
    // Clamping to the end points gives the line round caps. The points must differ, or this
    // divides by zero.
    const float t = math::Clamp01(glm::dot(p - a, ab) / glm::dot(ab, ab));
    return glm::length(p - (a + ab * t)) - halfWidth;
  };
}

Shape Intersect(Shape a, Shape b) {
  // A point is inside both shapes only when the larger distance is negative.
  return [=](Vector2 p) { return std::max(a(p), b(p)); };
}

Shape Grow(Shape a, float by) {
  return [=](Vector2 p) { return a(p) - by; };
}

// Half-plane above the line y = h.
Shape Above(float h) {
  return [=](Vector2 p) { return h - p.y; };
}

class Canvas {
 public:
  explicit Canvas(int size)
      : size_(size), pixels_(static_cast<size_t>(size) * size, Color{0, 0, 0, 0}) {}

  void Fill(const Shape& shape, const Color& color) {
    const float px = 1.0f / size_;
    for (int y = 0; y < size_; ++y) {
      for (int x = 0; x < size_; ++x) {
        // Samples at pixel centres. Image rows run downwards while icon units run upwards, hence
        // the flip.
        const Vector2 p{(x + 0.5f) * px, 1.0f - (y + 0.5f) * px};
        // Turns distance into an edge one pixel wide: half a pixel inside is full coverage, on the
        // edge 0.5, half a pixel outside none.
        const float coverage = math::Clamp01(0.5f - shape(p) / px);
        if (coverage > 0.0f) Over(pixels_[y * size_ + x], color, coverage);
      }
    }
  }

  // A shape with the soft dark outline around it.
  void Outlined(const Shape& shape, const Color& fill, const Color& outline, float width) {
    // The grown shape goes first, and the fill then covers all but its rim. In the other order the
    // outline would hide the fill.
    Fill(Grow(shape, width), outline);
    Fill(shape, fill);
  }

  PixelImage ToImage() const {
    PixelImage image(size_, size_);
    for (int i = 0; i < size_ * size_; ++i) {
      const Color& c = pixels_[i];
      image.Set(i % size_, i / size_, ToBytes(c));
    }
    return image;
  }

 private:
  // Source-over blending with colours not premultiplied by alpha, hence the division by outA. An
  // opaque colour at half coverage on an empty pixel keeps its full colour with alpha 0.5, so
  // edges do not darken.
  static void Over(Color& dst, const Color& src, float coverage) {
    const float a = src.a * coverage;
    const float outA = a + dst.a * (1.0f - a);
    // Nothing visible in either colour; this also avoids dividing by zero in mix.
    if (outA <= 0.0f) return;
    auto mix = [&](float s, float d) { return (s * a + d * dst.a * (1.0f - a)) / outA; };
    dst = {mix(src.r, dst.r), mix(src.g, dst.g), mix(src.b, dst.b), outA};
  }
  static Rgba8 ToBytes(const Color& c) {
    // Adding 0.5 rounds to the nearest byte instead of truncating: 0.5 becomes 128.
    auto b = [](float v) { return static_cast<uint8_t>(math::Clamp01(v) * 255.0f + 0.5f); };
    return {b(c.r), b(c.g), b(c.b), b(c.a)};
  }

  int size_;
  std::vector<Color> pixels_;
};

// In icon units, so it grows with the icon: about 4.5 pixels at size 128.
constexpr float kOutline = 0.035f;

using Palette = std::span<const Color>;

void DrawBricks(Canvas& c, Palette p) {
  const Color &fill = p[0], &light = p[1], &dark = p[2];
  const Vector2 half{0.19f, 0.12f};
  for (const Vector2 centre :
       {Vector2{0.29f, 0.34f}, Vector2{0.71f, 0.34f}, Vector2{0.5f, 0.62f}}) {
    const Shape brick = RoundBox(centre, half, 0.04f);
    c.Outlined(brick, fill, dark, kOutline);
    // The highlight is the top 0.07 of the brick, clipped by the brick so that it follows the
    // rounded corners. For the lower bricks it spans y 0.39 to 0.46.
    c.Fill(Intersect(brick, Above(centre.y + half.y - 0.07f)), light);
  }
}

void DrawPebbles(Canvas& c, Palette p) {
  const Color &fill = p[0], &back = p[1], &light = p[2], &dark = p[3];
  c.Outlined(Ellipse({0.66f, 0.56f}, {0.22f, 0.17f}, 20.0f), back, dark, kOutline);
  c.Outlined(RoundBox({0.44f, 0.40f}, {0.28f, 0.19f}, 0.15f, -12.0f), fill, dark, kOutline);
  c.Fill(Ellipse({0.36f, 0.48f}, {0.11f, 0.05f}, -12.0f), light);
}

void DrawLog(Canvas& c, Palette p) {
  const Color &bark = p[0], &barkLine = p[1], &end = p[2], &ring = p[3], &dark = p[4];
  c.Outlined(RoundBox({0.44f, 0.5f}, {0.34f, 0.19f}, 0.12f), bark, dark, kOutline);
  c.Fill(Segment({0.22f, 0.42f}, {0.56f, 0.42f}, 0.012f), barkLine);
  c.Fill(Segment({0.16f, 0.57f}, {0.48f, 0.57f}, 0.012f), barkLine);
  c.Outlined(Ellipse({0.76f, 0.5f}, {0.14f, 0.19f}), end, dark, kOutline);
  const Shape ringShape = Ellipse({0.76f, 0.5f}, {0.07f, 0.10f});
  // The absolute distance turns the filled ellipse into a thin band along its edge, 0.012 to
  // either side.
  c.Fill([ringShape](Vector2 q) { return std::abs(ringShape(q)) - 0.012f; }, ring);
}

void DrawPlanks(Canvas& c, Palette p) {
  const Color &fill = p[0], &grain = p[1], &dark = p[2];
  for (const float y : {0.36f, 0.62f}) {
    const Vector2 centre{y < 0.5f ? 0.47f : 0.53f, y};
    const float angle = -10.0f;
    c.Outlined(RoundBox(centre, {0.38f, 0.09f}, 0.03f, angle), fill, dark, kOutline);
    // The grain ends are turned by the plank's angle about its centre, so the line stays parallel
    // to the plank.
    const Vector2 a = centre + Rotate({-0.26f, 0.015f}, angle);
    const Vector2 b = centre + Rotate({0.22f, 0.015f}, angle);
    c.Fill(Segment(a, b, 0.01f), grain);
  }
}

void DrawNotes(Canvas& c, Palette p) {
  const Color &fill = p[0], &back = p[1], &band = p[2], &emblem = p[3], &dark = p[4];
  c.Outlined(RoundBox({0.55f, 0.56f}, {0.34f, 0.20f}, 0.05f, 8.0f), back, dark, kOutline);
  const Shape note = RoundBox({0.46f, 0.44f}, {0.34f, 0.20f}, 0.05f);
  c.Outlined(note, fill, dark, kOutline);
  // The band's box is taller than the note (half height 0.30 against 0.20), so the note's own edge
  // trims it.
  c.Fill(Intersect(note, RoundBox({0.46f, 0.44f}, {0.07f, 0.30f}, 0.0f)), band);
  c.Outlined(Circle({0.46f, 0.44f}, 0.07f), emblem, dark, 0.015f);
}

// A shade derived from the kind's colour: towards white by `lighten`, else scaled by `scale`.
struct Shade {
  float lighten = 0.0f;
  float scale = 1.0f;
};

// A positive `lighten` wins and `scale` is then ignored. For a channel of 0.6, lighten 0.3 gives
// 0.72 and scale 0.5 gives 0.3. Alpha is kept.
Color Derive(const Color& base, Shade shade) {
  if (shade.lighten > 0.0f)
    return {math::Lerp(base.r, 1.0f, shade.lighten), math::Lerp(base.g, 1.0f, shade.lighten),
            math::Lerp(base.b, 1.0f, shade.lighten), base.a};
  return {base.r * shade.scale, base.g * shade.scale, base.b * shade.scale, base.a};
}

struct IconShape {
  std::string_view name;
  void (*draw)(Canvas&, Palette);
  std::vector<Shade> shades;  // one per colour after the first
};

// Shade i supplies palette entry i + 1, so the order must match the indices the draw function
// reads: for bricks, the top light and then the outline.
const std::vector<IconShape>& Shapes() {
  static const std::vector<IconShape> shapes = {
      {"bricks", DrawBricks, {{.lighten = 0.3f}, {.scale = 0.5f}}},
      {"pebbles", DrawPebbles, {{.scale = 0.82f}, {.lighten = 0.45f}, {.scale = 0.47f}}},
      {"log", DrawLog, {{.scale = 0.76f}, {.lighten = 0.6f}, {.lighten = 0.2f}, {.scale = 0.5f}}},
      {"planks", DrawPlanks, {{.scale = 0.82f}, {.scale = 0.6f}}},
      {"notes", DrawNotes, {{.scale = 0.8f}, {.lighten = 0.8f}, {.scale = 0.65f}, {.scale = 0.4f}}},
  };
  return shapes;
}

const IconShape* FindShape(std::string_view name) {
  for (const IconShape& shape : Shapes())
    if (shape.name == name) return &shape;
  return nullptr;
}

}  // namespace

std::span<const std::string_view> ResourceIconShapes() {
  // Built once on the first call and kept, so the returned span stays valid.
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> out;
    for (const IconShape& shape : Shapes())
      out.push_back(shape.name);
    return out;
  }();
  return names;
}

int ResourceIconColorCount(std::string_view shape) {
  const IconShape* found = FindShape(shape);
  return found ? static_cast<int>(found->shades.size()) + 1 : 0;
}

std::vector<Color> ResourceIconPalette(std::string_view shape, std::span<const Color> colors) {
  const IconShape* found = FindShape(shape);
  if (!found || colors.empty()) return {};
  // Colours beyond the shape's count are dropped.
  std::vector<Color> palette(colors.begin(),
                             colors.begin() + std::min(colors.size(), found->shades.size() + 1));
  // Continues after the given colours, always deriving from the first one. A log given two colours
  // fills entries 2 to 4 from shades 1 to 3.
  for (size_t i = palette.size(); i <= found->shades.size(); ++i)
    palette.push_back(Derive(colors[0], found->shades[i - 1]));
  return palette;
}

PixelImage MakeResourceIcon(std::string_view shape, std::span<const Color> colors, int size) {
  assert(size >= 8);
  const IconShape* found = FindShape(shape);
  if (!found || colors.empty()) {
    engine::log::Error("items: no icon shape '{0}'", shape);
    return {};
  }
  // Held in a local because draw functions receive only a view of it.
  const std::vector<Color> palette = ResourceIconPalette(shape, colors);
  // Keeps the minimum size even in builds where the assert is compiled out.
  Canvas canvas(std::max(size, 8));
  found->draw(canvas, palette);
  return canvas.ToImage();
}
