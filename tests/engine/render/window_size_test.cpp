#include <gtest/gtest.h>

#include "engine/render/graphics_context.h"

namespace {

using engine::FitWithin;
using engine::WindowSize;

TEST(WindowSizeTest, AWindowLargerThanTheScreenShrinksKeepingItsShape) {
  struct Case {
    WindowSize size, area, expected;
  };
  const Case cases[] = {
      {{720, 1280}, {1920, 1080}, {607, 1080}},  // landscape desktop: height binds
      {{720, 1280}, {1920, 1040}, {585, 1040}},  // minus a task bar
      {{720, 1280}, {600, 2000}, {600, 1066}},   // a narrow screen: width binds
      {{720, 1280}, {720, 1280}, {720, 1280}},   // fits exactly
      {{720, 1280}, {2560, 1440}, {720, 1280}},  // fits: unchanged, never enlarged
      {{1280, 720}, {1024, 768}, {1024, 576}},
      {{720, 1280}, {0, 0}, {720, 1280}},  // no usable area known
  };
  for (const Case& c : cases) {
    const WindowSize got = FitWithin(c.size, c.area);
    EXPECT_EQ(got, c.expected) << c.area.width << "x" << c.area.height << " -> " << got.width << "x"
                               << got.height;
    // Portrait stays portrait.
    EXPECT_EQ(got.width < got.height, c.size.width < c.size.height);
  }
}

}  // namespace
