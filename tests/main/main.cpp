// Test entry point: the console log stays quiet unless BH_LOG=1; captures see every line; the
// wall clock stands still. A test that crashes prints its stack and the last log lines
// (engine/log/crash_report.h).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "engine/core/wall_clock.h"
#include "engine/log/crash_report.h"
#include "engine/log/log.h"

int main(int argc, char** argv) {
  engine::log::InstallCrashReport(argv[0]);
  const char* show = std::getenv("BH_LOG");
  engine::log::SetConsoleEnabled(show != nullptr && std::strcmp(show, "1") == 0);
  // One fixed wall clock: stored times ("LastSeen") are the same in two runs a second apart.
  engine::wall_clock::SetSource([] { return int64_t{1'800'000'000}; });
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

// Under AddressSanitizer: the leak checker's record of dynamic TLS blocks, kept by intercepting
// __tls_get_addr, is misread with this glibc when the software renderer's libraries have
// used TLS; the exit-time scan then follows a bogus range and dies ("Tracer caught signal 11")
// after every test has passed. Static TLS, stacks and the heap are still scanned.
extern "C" const char* __asan_default_options() {
  return "intercept_tls_get_addr=0";
}
