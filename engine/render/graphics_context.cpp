/*
 * Brings up SDL video, a window and a GL context in that order, checks that the driver delivers
 * the requested API, and takes everything down again in reverse. File-level globals record whether
 * a context exists, its generation number and whether it is ES; the gl:: functions report the last
 * two to the owners of GL objects. Drawing goes to the window's framebuffer or, offscreen, to one
 * built from renderbuffers, and BindTarget selects between them. Present ends each frame and uses
 * a fence to hold the CPU back.
 */
#include "engine/render/graphics_context.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "engine/log/log.h"

#if defined(__SANITIZE_ADDRESS__)
// GCC announces AddressSanitizer with a macro, Clang through __has_feature. The second test is
// nested because a preprocessor without __has_feature could not parse the call.
#define BH_RENDER_PIN_DRIVER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BH_RENDER_PIN_DRIVER 1
#endif
#endif

#ifdef BH_RENDER_PIN_DRIVER
#include <dlfcn.h>
#include <link.h>
#endif

namespace engine {

namespace {

// Longest wait for the previous frame; a GPU that takes longer is not waited for further.
constexpr GLuint64 kFrameWaitLimitNs = 1000000000;

// Generation of the live context (0: none) and the last one handed out.
uint32_t g_generation = 0;
// Keeps its last value after the context is destroyed, so it means something only while
// g_generation is not 0.
bool g_es = false;
// Never goes down, so no two contexts share a number: the first gets 1, its destruction sets
// g_generation to 0, and the second gets 2. An object made under 1 then sees 2 and skips its
// delete call.
uint32_t g_lastGeneration = 0;
// Separate from g_generation because it is already set while a context is still being built and
// has no generation yet.
bool g_contextExists = false;

bool IsWindowingDriver(const char* name) {
  return name != nullptr && std::strcmp(name, "offscreen") != 0 && std::strcmp(name, "dummy") != 0;
}

bool EnvSet(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0';
}

#ifdef BH_RENDER_PIN_DRIVER
// Mesa's driver keeps a little global state that it frees only when unloaded; once SDL
// unloads it the leak checker can no longer see those globals and reports them. Keeping the
// driver mapped until exit keeps them reachable.
int PinDriver(dl_phdr_info* info, size_t, void*) {
  const char* name = info->dlpi_name;
  if (name != nullptr && std::strstr(name, "_dri.so") != nullptr) {
    // RTLD_NOLOAD finds the library only if it is already mapped, and RTLD_NODELETE keeps it
    // mapped through later closes.
    dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
  }
  // Zero tells dl_iterate_phdr to go on to the next library.
  return 0;
}
void PinGlDriver() {
  dl_iterate_phdr(PinDriver, nullptr);
}
#else
void PinGlDriver() {}
#endif

// Starts SDL video on the driver the mode needs. The hint is forced for offscreen (over a
// user's SDL_VIDEODRIVER) and cleared again afterwards so other SDL users are not affected.
bool StartVideo(ContextMode mode) {
  // The driver is chosen when video starts, so a running one cannot be switched here. Taking it
  // over would also let the context's destructor shut down video that it did not start.
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
    log::Error("render: SDL video is already running on driver '{0}'",
               SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "?");
    return false;
  }
  if (mode == ContextMode::Offscreen) {
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
  } else {
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  }
  const int rc = SDL_InitSubSystem(SDL_INIT_VIDEO);
  // Comes before the check of rc so that the hint is cleared on failure too, but SDL_GetError
  // still describes the failed start.
  SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  if (rc != 0) {
    log::Error("render: cannot start SDL video ({0}): {1}",
               mode == ContextMode::Offscreen ? "offscreen" : "windowed", SDL_GetError());
    return false;
  }
  return true;
}

}  // namespace

namespace gl {
uint32_t ContextGeneration() {
  return g_generation;
}
bool IsEs() {
  return g_es;
}
bool HasTextureSwizzle() {
#ifdef __EMSCRIPTEN__
  return false;
#else
  return true;
#endif
}
bool ScaledBlitIsSlow() {
#ifdef __EMSCRIPTEN__
  return true;
#else
  return false;
#endif
}
}  // namespace gl

bool GraphicsContext::HasDisplay() {
#ifdef __EMSCRIPTEN__
  return true;  // the page's canvas
#endif
  static std::optional<bool> cached;
  if (cached) return *cached;
  // Without either variable the answer is no, and SDL need not be started to find out.
  if (!EnvSet("DISPLAY") && !EnvSet("WAYLAND_DISPLAY")) {
    cached = false;
    return false;
  }
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
    // Someone already runs video; answer for their driver without caching.
    return IsWindowingDriver(SDL_GetCurrentVideoDriver());
  }
  SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  bool ok = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  if (ok) {
    // A successful start is not enough: SDL_VIDEODRIVER may have selected "dummy" or "offscreen",
    // which show no window.
    ok = IsWindowingDriver(SDL_GetCurrentVideoDriver());
    // Video must be stopped again, because StartVideo refuses to run while it is up.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  cached = ok;
  return ok;
}

WindowSize FitWithin(WindowSize size, WindowSize area) {
  if (area.width <= 0 || area.height <= 0 || size.width <= 0 || size.height <= 0) return size;
  if (size.width <= area.width && size.height <= area.height) return size;
  // The tighter side sets the scale; the other side follows it, rounded down.
  const int64_t w = size.width, h = size.height;
  // Compares w / area.width with h / area.height by cross-multiplying, in 64 bits so the products
  // cannot overflow. For 1280x720 in 1000x700, 896000 >= 720000, so width decides and the result
  // is 1000x562. The max keeps very thin shapes at least one pixel wide or high.
  if (w * area.height >= h * area.width) {
    return {area.width, std::max(1, static_cast<int>(h * area.width / w))};
  }
  return {std::max(1, static_cast<int>(w * area.height / h)), area.height};
}

std::unique_ptr<GraphicsContext> GraphicsContext::Create(const ContextOptions& options) {
  if (options.width <= 0 || options.height <= 0) {
    log::Error("render: invalid context size {0}x{1}", options.width, options.height);
    return nullptr;
  }
  if (g_contextExists) {
    log::Error("render: a graphics context already exists");
    return nullptr;
  }
  if (!StartVideo(options.mode)) return nullptr;

  // From here on an early return destroys ctx, and the destructor undoes whatever was set up so
  // far. The returns above must come before this line, or the destructor would stop video and
  // clear g_contextExists on behalf of another context.
  std::unique_ptr<GraphicsContext> ctx(new GraphicsContext());
  g_contextExists = true;
  ctx->mode_ = options.mode;
  const bool offscreen = options.mode == ContextMode::Offscreen;

  const bool es = options.api == GraphicsApi::Es30;
  const char* apiName = es ? "OpenGL ES 3.0" : "OpenGL 3.3 core";
  // Attributes must be set before the window is created, since they affect its pixel format. The
  // reset drops values left from an earlier context.
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                      es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

  Uint32 flags = SDL_WINDOW_OPENGL;
  if (offscreen) {
    // SDL needs a window to make a context even when frames go to a framebuffer object, so this
    // one stays hidden.
    flags |= SDL_WINDOW_HIDDEN;
  } else {
    flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
  }
  WindowSize size{options.width, options.height};
  SDL_Rect usable{};
  // If SDL cannot report the usable area, the requested size stands.
  if (!offscreen && options.fitToScreen && SDL_GetDisplayUsableBounds(0, &usable) == 0) {
    size = FitWithin(size, {usable.w, usable.h});
  }
  ctx->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                  SDL_WINDOWPOS_CENTERED, size.width, size.height, flags);
  if (ctx->window_ == nullptr) {
    log::Error("render: cannot open a window: {0}", SDL_GetError());
    return nullptr;
  }
  ctx->context_ = SDL_GL_CreateContext(ctx->window_);
  if (ctx->context_ == nullptr) {
    log::Error("render: cannot create an {0} context: {1}", apiName, SDL_GetError());
    return nullptr;
  }
  if (SDL_GL_MakeCurrent(ctx->window_, ctx->context_) != 0) {
    log::Error("render: cannot make the OpenGL context current: {0}", SDL_GetError());
    return nullptr;
  }
  // epoxy can answer only with a current context. The first test is true when the driver's kind
  // differs from the one requested; versions are major × 10 + minor, so 3.3 reads as 33.
  if ((epoxy_is_desktop_gl() != 0) == es || epoxy_gl_version() < (es ? 30 : 33)) {
    log::Error("render: {0} is needed, the driver offers {1} {2}.{3}", apiName,
               epoxy_is_desktop_gl() ? "OpenGL" : "OpenGL ES", epoxy_gl_version() / 10,
               epoxy_gl_version() % 10);
    return nullptr;
  }
  // Must precede CreateOffscreenTarget: GL owners record the generation when they are made, and
  // with 0 recorded their objects would never be deleted.
  g_generation = ++g_lastGeneration;
  g_es = es;
  // The driver is loaded by now, so the search can find it.
  PinGlDriver();

  if (offscreen) {
    if (!ctx->CreateOffscreenTarget(options.width, options.height)) return nullptr;
  } else {
#ifndef __EMSCRIPTEN__
    // (In a browser the page's animation frame is the display's refresh.)
    SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
#endif
    SDL_GL_GetDrawableSize(ctx->window_, &ctx->width_, &ctx->height_);
  }
  ctx->BindTarget();
  log::Info("render: {0}{1} on {2}, {3} {4}x{5}", es ? "" : "OpenGL ",
            reinterpret_cast<const char*>(glGetString(GL_VERSION)),
            reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
            offscreen ? "offscreen" : "windowed", ctx->width_, ctx->height_);
  return ctx;
}

// Copes with a half-built context, whose unset members are null or empty. GL objects go first,
// while the context is current and its generation still matches; the members' own destructors
// would run too late, after the body has set the generation to 0.
GraphicsContext::~GraphicsContext() {
  if (lastFrame_ != nullptr) glDeleteSync(lastFrame_);
  framebuffer_.Reset();
  colorBuffer_.Reset();
  depthBuffer_.Reset();
  g_generation = 0;
  if (context_ != nullptr) {
    SDL_GL_MakeCurrent(window_, nullptr);
    SDL_GL_DeleteContext(context_);
  }
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  g_contextExists = false;
}

bool GraphicsContext::CreateOffscreenTarget(int width, int height) {
  // The names are made once. A later Resize keeps them and only replaces their storage.
  if (!framebuffer_) {
    framebuffer_ = gl::Framebuffer::Create();
    colorBuffer_ = gl::Renderbuffer::Create();
    depthBuffer_ = gl::Renderbuffer::Create();
  }
  glBindRenderbuffer(GL_RENDERBUFFER, colorBuffer_.Id());
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer_.Id());
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.Id());
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                            colorBuffer_.Id());
  // Depth and stencil share one packed buffer, attached to both points at once.
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                            depthBuffer_.Id());
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    log::Error("render: offscreen framebuffer {0}x{1} is incomplete (0x{2:x})", width, height,
               status);
    return false;
  }
  width_ = width;
  height_ = height;
  return true;
}

void GraphicsContext::BindTarget() {
  // Windowed mode never creates framebuffer_, so its emptiness selects the window's framebuffer,
  // which is name 0.
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_ ? framebuffer_.Id() : 0);
  if (!framebuffer_) {
    const GLenum back = GL_BACK;
    glDrawBuffers(1, &back);
  }
  glViewport(0, 0, width_, height_);
}

void GraphicsContext::Present() {
  if (mode_ == ContextMode::Windowed) {
    SDL_GL_SwapWindow(window_);
  } else {
    glFlush();
  }
#ifdef __EMSCRIPTEN__
  // The browser shows the frame when the page's animation frame ends and paces the loop
  // itself; WebGL allows no waiting on a fence.
  return;
#endif
  if (lastFrame_ != nullptr) {
    // The flush bit makes sure the fence has been submitted, as waiting on an unsubmitted one
    // could last until the limit. On a timeout the loop simply carries on.
    glClientWaitSync(lastFrame_, GL_SYNC_FLUSH_COMMANDS_BIT, kFrameWaitLimitNs);
    glDeleteSync(lastFrame_);
  }
  // Placed after this frame's commands and waited for in the next call; the first call therefore
  // has nothing to wait for.
  lastFrame_ = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
}

bool GraphicsContext::HandleEvent(const SDL_Event& event) {
  if (event.type != SDL_WINDOWEVENT || event.window.windowID != SDL_GetWindowID(window_)) {
    return false;
  }
  // SDL sends this event for resizes by the user and by SDL_SetWindowSize alike, so it covers
  // both.
  if (event.window.event != SDL_WINDOWEVENT_SIZE_CHANGED) return false;
  // Offscreen, the drawing size is the framebuffer's and does not follow the hidden window, yet
  // the event still counts as a size change.
  if (mode_ == ContextMode::Windowed) {
    SDL_GL_GetDrawableSize(window_, &width_, &height_);
    BindTarget();
  }
  return true;
}

void GraphicsContext::Resize(int width, int height) {
  if (width <= 0 || height <= 0) {
    log::Error("render: invalid context size {0}x{1}", width, height);
    return;
  }
  if (mode_ == ContextMode::Offscreen) {
    CreateOffscreenTarget(width, height);
  } else {
    SDL_SetWindowSize(window_, width, height);
    // Read back rather than taken from the arguments, because the drawable can have more pixels
    // than the window's size on high-density screens.
    SDL_GL_GetDrawableSize(window_, &width_, &height_);
  }
  BindTarget();
}

PixelImage GraphicsContext::ReadPixels() {
  PixelImage image(width_, height_);
  // Only the read binding changes, so drawing continues into the same framebuffer afterwards.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_ ? framebuffer_.Id() : 0);
  glReadBuffer(framebuffer_ ? GL_COLOR_ATTACHMENT0 : GL_BACK);
  // Rows are packed without padding, whatever alignment earlier code had set.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
  FlipRows(image);  // GL reads bottom-up
  return image;
}

bool GraphicsContext::SavePng(const std::string& path) {
  // The namespace is needed: a plain SavePng would find this method instead of the free function.
  return engine::SavePng(ReadPixels(), path);
}

}  // namespace engine
