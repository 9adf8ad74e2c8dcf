#pragma once
// The window and its OpenGL 3.3 core or OpenGL ES 3.0 context (SDL2 + libepoxy). Windowed mode
// needs a display; offscreen mode uses SDL's "offscreen" video driver (EGL, Mesa llvmpipe without a
// GPU) and draws into a framebuffer object of the requested size, so screenshots need no X server.
#include <SDL2/SDL.h>

#include <memory>
#include <string>

#include "engine/render/gl_object.h"
#include "engine/render/image.h"

namespace engine {

enum class ContextMode { Windowed, Offscreen };
/// The graphics API: desktop OpenGL 3.3 core, or OpenGL ES 3.0 as phones speak it. Every
/// shader and call of the renderer works on both.
enum class GraphicsApi { Gl33, Es30 };
#ifdef BH_DEFAULT_GLES
inline constexpr GraphicsApi kDefaultGraphicsApi = GraphicsApi::Es30;
#else
inline constexpr GraphicsApi kDefaultGraphicsApi = GraphicsApi::Gl33;
#endif

struct ContextOptions {
  /// Pixels. Windowed: the window's size; offscreen: the framebuffer's size.
  int width = 1280;
  int height = 720;
  std::string title;
  ContextMode mode = ContextMode::Windowed;
  /// Windowed only: wait for the display's refresh on Present.
  bool vsync = true;
  /// Windowed only: the user may resize the window.
  bool resizable = true;
  GraphicsApi api = kDefaultGraphicsApi;
  /// Windowed only: shrink the window into the screen's usable area, keeping its shape.
  bool fitToScreen = false;
};

struct WindowSize {
  int width = 0;
  int height = 0;
  bool operator==(const WindowSize&) const = default;
};
/// `size` scaled down, keeping its shape, to fit within `area` (unchanged when it fits or
/// the area is empty).
WindowSize FitWithin(WindowSize size, WindowSize area);

/// Owns SDL's video subsystem, the window and the GL context; at most one exists at a time.
/// Create, use and destroy it on the main thread. GL owners (meshes, textures, the renderer)
/// must be made while it lives.
class GraphicsContext {
 public:
  /// Opens the window and context and makes it current; for offscreen mode also binds the
  /// offscreen framebuffer. Logs "render: ..." and returns null on any failure.
  static std::unique_ptr<GraphicsContext> Create(const ContextOptions& options);

  /// True when DISPLAY or WAYLAND_DISPLAY is set and SDL can start a real (windowing) video
  /// driver. The answer is probed once and cached. Call it while no context exists.
  static bool HasDisplay();

  ~GraphicsContext();
  GraphicsContext(const GraphicsContext&) = delete;
  GraphicsContext& operator=(const GraphicsContext&) = delete;

  ContextMode Mode() const { return mode_; }
  /// Size of the drawing surface in pixels (the drawable, which may exceed the window's size
  /// on high-density screens).
  int Width() const { return width_; }
  int Height() const { return height_; }
  SDL_Window* Window() const { return window_; }

  /// Binds the framebuffer that frames are drawn into (the window's, or the offscreen one)
  /// and sets the viewport to its full size.
  void BindTarget();
  /// Shows the frame: swaps buffers when windowed, flushes when offscreen. Then waits until the
  /// GPU has finished the previous frame, so the loop never runs more than one frame ahead of
  /// it (queued frames would make frame times uneven).
  void Present();
  /// Feeds an SDL event; a window size change updates the drawing size. Returns true when the
  /// event was a size change.
  bool HandleEvent(const SDL_Event& event);
  /// Windowed: resizes the window. Offscreen: reallocates the framebuffer. Pixels, > 0.
  void Resize(int width, int height);

  /// The current contents of the target as RGBA8, rows top to bottom. Call after drawing and
  /// before Present (a swap leaves the back buffer undefined).
  PixelImage ReadPixels();
  /// ReadPixels written as a PNG file. Logs and returns false on failure.
  bool SavePng(const std::string& path);

 private:
  GraphicsContext() = default;
  bool CreateOffscreenTarget(int width, int height);

  ContextMode mode_ = ContextMode::Windowed;
  /// Fence after the last presented frame; waited for at the next Present.
  GLsync lastFrame_ = nullptr;
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  gl::Framebuffer framebuffer_;
  gl::Renderbuffer colorBuffer_;
  gl::Renderbuffer depthBuffer_;
};

}  // namespace engine
