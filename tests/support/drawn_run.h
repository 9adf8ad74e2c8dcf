#pragma once
// Helpers for tests that draw a real run offscreen (RunGame with a screenshot).
//
//   engine::LogCapture log;
//   ASSERT_EQ(RunGame(options), 0);
//   testkit::ExpectNoErrorLines(log);   // a drawn run fails on any error line
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "engine/log/log.h"

namespace testkit {

/// One failure per error line the run logged: the renderer and the UI pass report only in
/// drawn runs, so this is where their complaints are caught.
inline void ExpectNoErrorLines(const engine::LogCapture& log) {
  for (const engine::LogLine& line : log.Lines())
    if (line.level == engine::LogLevel::Error) ADD_FAILURE() << "error line: " << line.text;
}

/// A file in the test temp folder whose name carries the process id, so that runs in other
/// checkouts at the same time neither remove nor overwrite it.
inline std::string ProcessTempFile(const std::string& name) {
  return ::testing::TempDir() + "/bh_" + std::to_string(getpid()) + "_" + name;
}

}  // namespace testkit
