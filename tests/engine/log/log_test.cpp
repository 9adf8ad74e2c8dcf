/*
 * Checks that renaming the log takes effect while an earlier capture still receives new lines,
 * then puts the old name back.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/log/log.h"

namespace engine {
namespace {

TEST(Log, TheAppNamesTheLogAndCapturesKeepSeeingEveryLine) {
  const std::string before(log::Name());
  LogCapture capture;
  log::SetName("someapp");
  EXPECT_EQ(log::Name(), "someapp");
  log::Warning("after {0}", "renaming");
  EXPECT_TRUE(capture.Contains(LogLevel::Warning, "after renaming"));
  log::SetName(before);
}

}  // namespace
}  // namespace engine
