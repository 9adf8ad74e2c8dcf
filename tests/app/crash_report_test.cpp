// A fatal signal prints the stack and the last log lines, and the process still ends by the
// signal.
#include "app/crash_report.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "engine/log/log.h"

namespace {

TEST(CrashReport, AFatalSignalPrintsTheStackAndTheLastLogLines) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer reports crashes itself";
#endif
  for (const int signal : {SIGSEGV, SIGABRT}) {
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    // The crash happens in a forked child, so the signal ends that process and the test itself can
    // inspect the outcome.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      dup2(out[1], STDERR_FILENO);
      close(out[0]);
      // Keeps ordinary console logging out of the captured text, so the log lines checked below
      // come from the report.
      engine::log::SetConsoleEnabled(false);
      InstallCrashReport();
      for (int i = 0; i < 20; ++i)
        engine::log::Info("line {0} before the crash", i);
      engine::log::Error("the last line");
      std::raise(signal);
      _exit(0);  // not reached
    }
    // The parent must drop its own write end, or the read loop would never see end of file.
    close(out[1]);
    std::string report;
    char buffer[4096];
    // Reading to the end comes before waitpid, since a child blocked on a full pipe would never
    // exit.
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
      report.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << report;
    EXPECT_EQ(WTERMSIG(status), signal) << "the process still ends by its signal";
    EXPECT_NE(report.find("brickhaul: fatal signal " + std::to_string(signal) + " ("),
              std::string::npos)
        << report;
    const size_t stack = report.find("\nstack:\n"), lines = report.find("\nlast log lines:\n");
    ASSERT_NE(stack, std::string::npos) << report;
    ASSERT_NE(lines, std::string::npos) << report;
    // The stack heading itself takes 8 characters, so a gap above 20 leaves at least 13 for
    // frames.
    EXPECT_GT(lines - stack, 20u) << "some frames were printed: " << report;
    // The last sixteen lines, oldest first.
    EXPECT_EQ(report.find("[I] line 4 before the crash"), std::string::npos) << report;
    EXPECT_NE(report.find("[I] line 5 before the crash\n"), std::string::npos) << report;
    EXPECT_NE(report.find("[I] line 19 before the crash\n[E] the last line\n"), std::string::npos)
        << report;
  }
}

}  // namespace
