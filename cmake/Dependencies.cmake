# Every library comes from a Debian package installed by scripts/setup.
find_package(Threads REQUIRED)
find_package(glm REQUIRED)
find_package(fmt REQUIRED)
find_package(spdlog REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
find_package(SDL2 REQUIRED)
find_package(OpenAL REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
# The developer overlay (brickhaul --dev); only the app links it.
pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)

# Bullet's config gives a relative include dir; anchor it at its root.
find_package(Bullet REQUIRED CONFIG)
add_library(bh_bullet INTERFACE)
foreach(dir IN LISTS BULLET_INCLUDE_DIRS)
  if(IS_ABSOLUTE "${dir}")
    target_include_directories(bh_bullet SYSTEM INTERFACE "${dir}")
  else()
    target_include_directories(bh_bullet SYSTEM INTERFACE "${BULLET_ROOT_DIR}/${dir}")
  endif()
endforeach()
target_link_libraries(bh_bullet INTERFACE BulletDynamics BulletCollision LinearMath)
target_compile_definitions(bh_bullet INTERFACE ${BULLET_DEFINITIONS})

add_library(bh_stb INTERFACE)
target_include_directories(bh_stb SYSTEM INTERFACE /usr/include/stb)

# Recast/Detour ship no CMake config on Debian: find the headers and the two libraries.
find_path(RECAST_INCLUDE_DIR recastnavigation/Recast.h REQUIRED)
find_library(RECAST_LIBRARY Recast REQUIRED)
find_library(DETOUR_LIBRARY Detour REQUIRED)
add_library(bh_recast INTERFACE)
target_include_directories(bh_recast SYSTEM INTERFACE "${RECAST_INCLUDE_DIR}")
target_link_libraries(bh_recast INTERFACE ${RECAST_LIBRARY} ${DETOUR_LIBRARY})
