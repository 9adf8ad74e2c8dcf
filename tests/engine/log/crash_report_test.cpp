// A fatal signal prints the stack, naming the function where it arose, and the last log lines,
// and the process still ends by the signal.
#include "engine/log/crash_report.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "engine/log/log.h"

namespace {

// Real faults, each in a function of its own (this file is built with line tables, see
// tests/CMakeLists.txt).
volatile int g_zero = 0, g_seven = 7;
int* volatile g_null = nullptr;

__attribute__((noinline)) void WriteThroughNull() {
  *g_null = 1;
}
__attribute__((noinline)) void DivideByZero() {
  g_zero = g_seven / g_zero;
}
__attribute__((noinline)) void Trap() {
  __builtin_trap();
}
__attribute__((noinline)) void AbortOnPurpose() {
  std::abort();
}
__attribute__((noinline)) void RaiseBusError() {
  std::raise(SIGBUS);
  g_zero = 0;  // keeps the call from becoming a jump, which would leave this frame out
}

struct Crash {
  void (*crash)();
  const char* function;
  int signal;
};

// Runs `crash` in a child that logs first; its stderr and how it ended.
std::string CrashInChild(const Crash& c, int& status) {
  int out[2];
  EXPECT_EQ(pipe(out), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDERR_FILENO);
    close(out[0]);
    engine::log::SetConsoleEnabled(false);
    engine::log::InstallCrashReport("crash_test");
    for (int i = 0; i < 20; ++i)
      engine::log::Info("line {0} before the crash", i);
    engine::log::Error("the last line");
    c.crash();
    _exit(0);  // not reached
  }
  close(out[1]);
  std::string report;
  char buffer[4096];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
    report.append(buffer, static_cast<size_t>(n));
  close(out[0]);
  EXPECT_EQ(waitpid(pid, &status, 0), pid);
  return report;
}

// The stack's line that names `function`, or "".
std::string FrameNaming(const std::string& report, const std::string& function) {
  const size_t at = report.find(function);
  if (at == std::string::npos) return "";
  const size_t begin = report.rfind('\n', at) + 1;
  return report.substr(begin, report.find('\n', at) - begin);
}

TEST(CrashReport, AFatalSignalPrintsTheStackAndTheLastLogLines) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer reports crashes itself";
#endif
  const Crash cases[] = {
      {WriteThroughNull, "WriteThroughNull()", SIGSEGV},
      {DivideByZero, "DivideByZero()", SIGFPE},
      {Trap, "Trap()", SIGILL},
      {AbortOnPurpose, "AbortOnPurpose()", SIGABRT},
      {RaiseBusError, "RaiseBusError()", SIGBUS},
  };
  for (const Crash& c : cases) {
    SCOPED_TRACE(c.function);
    int status = 0;
    const std::string report = CrashInChild(c, status);
    ASSERT_TRUE(WIFSIGNALED(status)) << report;
    EXPECT_EQ(WTERMSIG(status), c.signal) << "the process still ends by its signal";
    EXPECT_EQ(report.find("crash_test: fatal signal " + std::to_string(c.signal) + " ("), 0u)
        << report;

    const size_t stack = report.find("\nstack:\n"), lines = report.find("\nlast log lines:\n");
    ASSERT_NE(stack, std::string::npos) << report;
    ASSERT_NE(lines, std::string::npos) << report;
    const std::string frames = report.substr(stack, lines - stack);
    const std::string frame = FrameNaming(frames, c.function);
    EXPECT_EQ(frame.rfind('#', 0), 0u) << "a frame names the function:\n" << report;
    EXPECT_NE(frame.find("crash_report_test.cpp:"), std::string::npos)
        << "with its file and line:\n"
        << report;
    EXPECT_EQ(frames.find("OnFatalSignal"), std::string::npos) << "the handler is left out";
    if (c.signal != SIGABRT && c.signal != SIGBUS) {  // those two arise in the C library
      EXPECT_EQ(frame.rfind("#0 ", 0), 0u) << "the first frame is the faulting one:\n" << report;
    }

    // The last sixteen lines, oldest first.
    const std::string tail = report.substr(lines);
    EXPECT_EQ(tail.find("[I] line 4 before the crash"), std::string::npos) << report;
    EXPECT_NE(tail.find("[I] line 5 before the crash\n"), std::string::npos) << report;
    EXPECT_NE(tail.find("[I] line 19 before the crash\n[E] the last line\n"), std::string::npos)
        << report;
  }
}

}  // namespace
