# The web build's libraries (Emscripten). SDL2, Bullet, Recast/Detour, SQLite and Dear ImGui
# are built for WebAssembly from Debian's sources by web/build-deps.sh into BH_WEB_DEPS; the
# header-only ones (GLM, fmt, spdlog, nlohmann/json, stb) are Debian's own headers, reached
# through a folder of links so that no other native header is on the include path.
set(BH_WEB_DEPS "" CACHE PATH "Prefix of the web libraries (web/build-deps.sh)")
if(NOT IS_DIRECTORY "${BH_WEB_DEPS}/lib")
  message(FATAL_ERROR "BH_WEB_DEPS='${BH_WEB_DEPS}' holds no web libraries: build with scripts/web")
endif()

set(bh_links "${CMAKE_BINARY_DIR}/native-headers")
file(MAKE_DIRECTORY "${bh_links}/openal-soft")
function(bh_link_header from to)
  if(NOT EXISTS "${from}")
    message(FATAL_ERROR "missing ${from} (scripts/setup installs its package)")
  endif()
  file(CREATE_LINK "${from}" "${bh_links}/${to}" SYMBOLIC)
endfunction()
foreach(dir glm fmt spdlog nlohmann stb)
  bh_link_header("/usr/include/${dir}" "${dir}")
endforeach()
# OpenAL Soft's extension header beside Emscripten's own al.h and alc.h, which it includes
# (web/compat/AL/alext.h includes it from there).
foreach(h alext.h efx.h)
  bh_link_header("/usr/include/AL/${h}" "openal-soft/${h}")
endforeach()
foreach(h al.h alc.h)
  bh_link_header("${EMSCRIPTEN_SYSROOT}/include/AL/${h}" "openal-soft/${h}")
endforeach()

# Language gaps of Emscripten's libc++ and the GL loader's stand-in, included first everywhere.
include_directories(BEFORE SYSTEM "${PROJECT_SOURCE_DIR}/web/compat" "${bh_links}")
add_compile_options("SHELL:-include ${PROJECT_SOURCE_DIR}/web/compat/web_compat.h")
add_compile_definitions(FMT_HEADER_ONLY=1)
# WebGL 2 is OpenGL ES 3.0: the renderer's ES path.
add_compile_definitions(BH_DEFAULT_GLES)
# The coroutine library under std::experimental (web/compat/coroutine) is what this libc++ has.
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-deprecated-experimental-coroutine>)

# No threads on the web (no shared memory without cross-origin isolation): nothing starts one.
add_library(Threads::Threads INTERFACE IMPORTED)
add_library(glm::glm INTERFACE IMPORTED)
add_library(fmt::fmt INTERFACE IMPORTED)
add_library(spdlog::spdlog INTERFACE IMPORTED)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
add_library(bh_stb INTERFACE)
target_include_directories(bh_stb SYSTEM INTERFACE "${bh_links}/stb")

# An interface library for one of them; its headers come before the compiler's own (Emscripten
# brings an SDL 1 of its own), so they are not system headers.
function(bh_web_lib name)
  cmake_parse_arguments(L "" "" "INCLUDES;LIBS;OPTIONS" ${ARGN})
  string(MAKE_C_IDENTIFIER "bh_web_${name}" target)
  add_library(${target} INTERFACE)
  add_library(${name} ALIAS ${target})
  set(libs)
  foreach(lib IN LISTS L_LIBS)
    list(APPEND libs "${BH_WEB_DEPS}/lib/lib${lib}.a")
  endforeach()
  set(incs)
  foreach(inc IN LISTS L_INCLUDES)
    list(APPEND incs "${BH_WEB_DEPS}/include${inc}")
  endforeach()
  target_include_directories(${target} INTERFACE ${incs})
  target_link_libraries(${target} INTERFACE ${libs})
  target_link_options(${target} INTERFACE ${L_OPTIONS})
endfunction()

bh_web_lib(SQLite::SQLite3 INCLUDES "/." LIBS sqlite3)
bh_web_lib(SDL2::SDL2 INCLUDES "/." "/SDL2" LIBS SDL2)
bh_web_lib(PkgConfig::IMGUI INCLUDES "/imgui" LIBS imgui)
bh_web_lib(PkgConfig::EPOXY OPTIONS "-sMAX_WEBGL_VERSION=2" "-sMIN_WEBGL_VERSION=2")
bh_web_lib(OpenAL::OpenAL OPTIONS "-lopenal")
bh_web_lib(web::bullet INCLUDES "/bullet" LIBS BulletDynamics BulletCollision LinearMath)
bh_web_lib(web::recast INCLUDES "/." LIBS Detour Recast)
add_library(bh_bullet INTERFACE)
target_link_libraries(bh_bullet INTERFACE web::bullet)
add_library(bh_recast INTERFACE)
target_link_libraries(bh_recast INTERFACE web::recast)

# No wasm tail calls: this clang (14) gets them wrong. A struct passed by value in a direct
# tail call is copied into the caller's stack frame, which is given back before the call (the
# callee reads freed stack: colours arrive as zeros); a tail call through a pointer leaves the
# caller's frame taken until a caller further up returns (coroutines resuming one another in a
# loop ran out of stack). The tasks need none (engine/tasks/task.h), and browsers without wasm
# tail calls run the game.
add_compile_options(-mno-tail-call)
add_link_options(-mno-tail-call)
# nlohmann/json reports bad content by exception, which the asset loader catches.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
