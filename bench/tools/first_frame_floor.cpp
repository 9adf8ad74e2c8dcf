// The launch floor beside `brickhaul --frames 1 --screenshot`: a process that opens the same
// offscreen context, clears one frame, presents it and exits. What the game adds on top of this
// (renderer, shaders, fonts, scenes) is its own start-up cost; the rest is SDL, the driver and
// the dynamic loader. Time both as whole processes (e.g. with hyperfine), the floor
//   build/release/bench/first_frame_floor --size 720x1280
// against
//   build/release/app/brickhaul --size 720x1280 --frames 1 --screenshot /tmp/f.png
#include <epoxy/gl.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/render/graphics_context.h"

int main(int argc, char** argv) {
  const auto start = std::chrono::steady_clock::now();
  engine::ContextOptions options;
  options.mode = engine::ContextMode::Offscreen;
  options.width = 720;
  options.height = 1280;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--gles") == 0) options.api = engine::GraphicsApi::Es30;
    if (std::strcmp(argv[i], "--gl") == 0) options.api = engine::GraphicsApi::Gl33;
    if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc &&
        std::sscanf(argv[++i], "%dx%d", &options.width, &options.height) != 2) {
      std::fprintf(stderr, "first_frame_floor: --size WxH\n");
      return 2;
    }
  }
  auto context = engine::GraphicsContext::Create(options);
  if (!context) return 1;
  context->BindTarget();
  glClearColor(0.4f, 0.6f, 0.9f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  context->Present();
  glFinish();
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  std::printf("first_frame_floor: first frame done %.1f ms after start\n", ms);
  return 0;
}
