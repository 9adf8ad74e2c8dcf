// OpenAL Soft's extension header (Debian's libopenal-dev, linked into the build folder) over
// Emscripten's al.h and alc.h, which leave the calling-convention macros undefined.
#pragma once
#include <AL/al.h>
#include <AL/alc.h>
#ifndef AL_APIENTRY
#define AL_APIENTRY
#endif
#ifndef ALC_APIENTRY
#define ALC_APIENTRY
#endif
#include <openal-soft/alext.h>
