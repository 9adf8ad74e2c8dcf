/*
 * Paints the resource icons in software and registers a maker for each name with the engine. A
 * shape is a function from a point to a signed distance; the canvas evaluates it at pixel centres,
 * turns the distance into coverage and blends the colour over what is already there. The Draw
 * functions stack shapes from back to front, so the order of their calls decides what overlaps
 * what. MakeResourceIcon picks the Draw function by name, and a static initialiser does the
 * registering.
 */
#include "game/items/resource_icons.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/log/log.h"
#include "engine/math/math.h"
#include "engine/render/icons.h"

using engine::Color;
using engine::PixelImage;
using engine::Rgba8;
using engine::Vector2;
namespace math = engine::math;

namespace {

// Shapes are signed distances in icon units (0..1 across, y up): negative inside.
using Shape = std::function<float(Vector2)>;

// Positive degrees turn counter-clockwise, as y points up. The shapes pass the negated angle to
// bring a sample point into their own unrotated axes.
Vector2 Rotate(Vector2 p, float degrees) {
  const float a = degrees * math::kDeg2Rad;
  const float c = std::cos(a), s = std::sin(a);
  return {c * p.x - s * p.y, s * p.x + c * p.y};
}

// Folds the point into one quadrant and measures from an inner box shrunk by the radius. With half
// (0.19, 0.12) and radius 0.04, a point 0.20 right of the centre gives q = (0.05, -0.08) and the
// distance 0.05 - 0.04 = 0.01, just outside.
Shape RoundBox(Vector2 centre, Vector2 half, float radius, float degrees = 0.0f) {
  return [=](Vector2 p) {
    const Vector2 q = glm::abs(Rotate(p - centre, -degrees)) - half + Vector2(radius);
    return glm::length(glm::max(q, Vector2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
  };
}

Shape Circle(Vector2 centre, float radius) {
  return [=](Vector2 p) { return glm::length(p - centre) - radius; };
}

// The zero contour is exact, but other distances are scaled by the smaller radius. Along the
// longer axis they come out too short, so an outline grows wider there: with radii 0.22 and 0.17,
// a width of 0.035 becomes about 0.045.
Shape Ellipse(Vector2 centre, Vector2 radii, float degrees = 0.0f) {
  return [=](Vector2 p) {
    const Vector2 q = Rotate(p - centre, -degrees) / radii;
    return (glm::length(q) - 1.0f) * std::min(radii.x, radii.y);
  };
}

// Measures to the nearest point of the segment; clamping t gives round ends. The end points must
// differ, because the projection divides by the squared length.
Shape Segment(Vector2 a, Vector2 b, float halfWidth) {
  return [=](Vector2 p) {
    const Vector2 ab = b - a;
    const float t = math::Clamp01(glm::dot(p - a, ab) / glm::dot(ab, ab));
    return glm::length(p - (a + ab * t)) - halfWidth;
  };
}

// The larger distance is negative only where both shapes are, which leaves their overlap.
Shape Intersect(Shape a, Shape b) {
  return [=](Vector2 p) { return std::max(a(p), b(p)); };
}

// Subtracting a constant moves the zero contour outwards by that amount.
Shape Grow(Shape a, float by) {
  return [=](Vector2 p) { return a(p) - by; };
}

// Half-plane above the line y = h.
Shape Above(float h) {
  return [=](Vector2 p) { return h - p.y; };
}

// Square image of float colours, stored row by row from the top and not premultiplied by alpha.
// Bytes are made only in ToImage, so stacked blends do not add up rounding errors.
class Canvas {
 public:
  explicit Canvas(int size)
      : size_(size), pixels_(static_cast<size_t>(size) * size, Color{0, 0, 0, 0}) {}

  void Fill(const Shape& shape, const Color& color) {
    const float px = 1.0f / size_;
    for (int y = 0; y < size_; ++y) {
      for (int x = 0; x < size_; ++x) {
        // Pixel rows run downwards while icon y runs up, hence the flip.
        const Vector2 p{(x + 0.5f) * px, 1.0f - (y + 0.5f) * px};
        // Coverage ramps over one pixel across the edge: a centre on the edge gets 0.5, a quarter
        // pixel inside 0.75, and half a pixel or more outside 0.
        const float coverage = math::Clamp01(0.5f - shape(p) / px);
        if (coverage > 0.0f) Over(pixels_[y * size_ + x], color, coverage);
      }
    }
  }

  // A shape with the soft dark outline around it.
  void Outlined(const Shape& shape, const Color& fill, const Color& outline, float width) {
    // The grown shape goes first; the fill then covers its middle and leaves only the rim.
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
  static void Over(Color& dst, const Color& src, float coverage) {
    const float a = src.a * coverage;
    const float outA = a + dst.a * (1.0f - a);
    // Two fully transparent colours would otherwise divide by zero below.
    if (outA <= 0.0f) return;
    // Dividing by the resulting alpha keeps colours unpremultiplied: an opaque colour at coverage
    // 0.5 over an empty pixel keeps its full colour with alpha 0.5, so edges do not darken.
    auto mix = [&](float s, float d) { return (s * a + d * dst.a * (1.0f - a)) / outA; };
    dst = {mix(src.r, dst.r), mix(src.g, dst.g), mix(src.b, dst.b), outA};
  }
  static Rgba8 ToBytes(const Color& c) {
    // Adding 0.5 before the cast rounds to the nearest byte, and clamping first keeps the value in
    // range.
    auto b = [](float v) { return static_cast<uint8_t>(math::Clamp01(v) * 255.0f + 0.5f); };
    return {b(c.r), b(c.g), b(c.b), b(c.a)};
  }

  int size_;
  std::vector<Color> pixels_;
};

// In icon units, so the rim scales with the icon: about 2.2 pixels at size 64.
constexpr float kOutline = 0.035f;

void DrawBrick(Canvas& c) {
  const Color fill{0.80f, 0.38f, 0.25f}, light{0.91f, 0.53f, 0.38f}, dark{0.45f, 0.18f, 0.12f};
  const Vector2 half{0.19f, 0.12f};
  for (const Vector2 centre :
       {Vector2{0.29f, 0.34f}, Vector2{0.71f, 0.34f}, Vector2{0.5f, 0.62f}}) {
    const Shape brick = RoundBox(centre, half, 0.04f);
    c.Outlined(brick, fill, dark, kOutline);
    // Cuts the highlight from the brick's top 0.07, so it follows the rounded corners.
    c.Fill(Intersect(brick, Above(centre.y + half.y - 0.07f)), light);
  }
}

void DrawStone(Canvas& c) {
  const Color back{0.52f, 0.54f, 0.57f}, fill{0.64f, 0.66f, 0.68f}, light{0.80f, 0.82f, 0.84f},
      dark{0.30f, 0.32f, 0.35f};
  // The rear stone is drawn first so that the front one overlaps it.
  c.Outlined(Ellipse({0.66f, 0.56f}, {0.22f, 0.17f}, 20.0f), back, dark, kOutline);
  c.Outlined(RoundBox({0.44f, 0.40f}, {0.28f, 0.19f}, 0.15f, -12.0f), fill, dark, kOutline);
  c.Fill(Ellipse({0.36f, 0.48f}, {0.11f, 0.05f}, -12.0f), light);
}

void DrawLog(Canvas& c) {
  const Color bark{0.55f, 0.34f, 0.18f}, barkLine{0.42f, 0.25f, 0.12f}, end{0.86f, 0.67f, 0.43f},
      ring{0.66f, 0.46f, 0.26f}, dark{0.30f, 0.17f, 0.08f};
  c.Outlined(RoundBox({0.44f, 0.5f}, {0.34f, 0.19f}, 0.12f), bark, dark, kOutline);
  c.Fill(Segment({0.22f, 0.42f}, {0.56f, 0.42f}, 0.012f), barkLine);
  c.Fill(Segment({0.16f, 0.57f}, {0.48f, 0.57f}, 0.012f), barkLine);
  c.Outlined(Ellipse({0.76f, 0.5f}, {0.14f, 0.19f}), end, dark, kOutline);
  const Shape ringShape = Ellipse({0.76f, 0.5f}, {0.07f, 0.10f});
  // Taking the absolute distance turns the filled ellipse into a thin band on both sides of its
  // edge.
  c.Fill([ringShape](Vector2 p) { return std::abs(ringShape(p)) - 0.012f; }, ring);
}

void DrawPlank(Canvas& c) {
  const Color fill{0.94f, 0.81f, 0.57f}, grain{0.80f, 0.64f, 0.40f}, dark{0.55f, 0.40f, 0.22f};
  for (const float y : {0.36f, 0.62f}) {
    const Vector2 centre{y < 0.5f ? 0.47f : 0.53f, y};
    const float angle = -10.0f;
    c.Outlined(RoundBox(centre, {0.38f, 0.09f}, 0.03f, angle), fill, dark, kOutline);
    // The grain's ends are given in the plank's own axes and rotated with it, so the line stays
    // parallel to the plank.
    const Vector2 a = centre + Rotate({-0.26f, 0.015f}, angle);
    const Vector2 b = centre + Rotate({0.22f, 0.015f}, angle);
    c.Fill(Segment(a, b, 0.01f), grain);
  }
}

void DrawCash(Canvas& c) {
  const Color back{0.30f, 0.62f, 0.31f}, fill{0.40f, 0.76f, 0.38f}, band{0.92f, 0.95f, 0.80f},
      emblem{0.24f, 0.53f, 0.26f}, dark{0.14f, 0.36f, 0.16f};
  c.Outlined(RoundBox({0.55f, 0.56f}, {0.34f, 0.20f}, 0.05f, 8.0f), back, dark, kOutline);
  const Shape note = RoundBox({0.46f, 0.44f}, {0.34f, 0.20f}, 0.05f);
  c.Outlined(note, fill, dark, kOutline);
  // The band is taller than the note; intersecting the two trims it to the note's edges.
  c.Fill(Intersect(note, RoundBox({0.46f, 0.44f}, {0.07f, 0.30f}, 0.0f)), band);
  c.Outlined(Circle({0.46f, 0.44f}, 0.07f), emblem, dark, 0.015f);
}

}  // namespace

PixelImage MakeResourceIcon(std::string_view name, int size) {
  assert(size >= 8);
  void (*draw)(Canvas&) = nullptr;
  if (name == "brick") draw = DrawBrick;
  if (name == "stone") draw = DrawStone;
  if (name == "log") draw = DrawLog;
  if (name == "woodPlank") draw = DrawPlank;
  if (name == "cash") draw = DrawCash;
  if (draw == nullptr) {
    engine::log::Error("items: no icon for resource '{0}'", name);
    return {};
  }
  // Where asserts are compiled out, a smaller size is raised to 8.
  Canvas canvas(std::max(size, 8));
  draw(canvas);
  return canvas.ToImage();
}

namespace {

// Carries the name's index in its type, so a plain function pointer is enough to register it.
template <size_t I>
PixelImage MakeIcon(int size) {
  return MakeResourceIcon(kResourceIconNames[I], size);
}

template <size_t... I>
bool RegisterAll(std::index_sequence<I...>) {
  (engine::RegisterIcon("icon_" + std::string(kResourceIconNames[I]), &MakeIcon<I>), ...);
  return true;
}

// Initialising this constant performs the registration. A name added to kResourceIconNames also
// needs a branch in MakeResourceIcon, or its maker returns an empty image.
[[maybe_unused]] const bool registered =
    RegisterAll(std::make_index_sequence<kResourceIconNames.size()>{});

}  // namespace
