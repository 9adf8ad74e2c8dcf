# The unit tests built for WebAssembly and run under Node (scripts/web-unit-tests), with the web
# build's compiler options: GoogleTest from Debian's sources (package googletest), the files
# the tests read and write reached through Node's own file system.
option(BH_WEB_TESTS "Build the unit tests for WebAssembly, to run under Node" OFF)
if(NOT BH_WEB_TESTS)
  return()
endif()
set(bh_gtest_src /usr/src/googletest)
if(NOT EXISTS "${bh_gtest_src}/CMakeLists.txt")
  message(FATAL_ERROR "missing ${bh_gtest_src} (scripts/setup installs googletest)")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
# It names its libraries GTest::gtest and GTest::gmock, as the native package does.
add_subdirectory("${bh_gtest_src}" "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)
set(BH_TEST_LINK_OPTIONS "-sENVIRONMENT=node" "-sNODERAWFS=1" "-sALLOW_MEMORY_GROWTH=1"
  "-sEXIT_RUNTIME=1" "-sWASM_ASYNC_COMPILATION=0"
  "SHELL:--pre-js ${PROJECT_SOURCE_DIR}/web/test/node_env.js")
