// Test entry point: the console log stays quiet unless BH_LOG=1; captures see every line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "engine/log/log.h"

int main(int argc, char** argv) {
  const char* show = std::getenv("BH_LOG");
  engine::log::SetConsoleEnabled(show != nullptr && std::strcmp(show, "1") == 0);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
