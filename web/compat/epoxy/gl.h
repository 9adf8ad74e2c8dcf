// The web's stand-in for libepoxy: WebGL 2 is OpenGL ES 3.0, its entry points linked directly.
#pragma once
#include <GLES3/gl3.h>

#include <cstdio>

inline int epoxy_is_desktop_gl() {
  return 0;
}
// "OpenGL ES 3.0 (WebGL 2.0 ...)" -> 30, as libepoxy reports it.
inline int epoxy_gl_version() {
  const char* text = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  int major = 0, minor = 0;
  if (text == nullptr || std::sscanf(text, "OpenGL ES %d.%d", &major, &minor) != 2) return 0;
  return major * 10 + minor;
}

// Desktop-only entry points the renderer calls on its OpenGL 3.3 path; never reached on ES.
inline void glClearDepth(double depth) {
  glClearDepthf(static_cast<float>(depth));
}
