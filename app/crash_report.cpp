#include "app/crash_report.h"

#include <unistd.h>

#include <csignal>
#include <cstring>

#include "engine/log/log.h"

// glibc's backtrace; elsewhere (a browser build) there is no report.
#if defined(__GLIBC__) && __has_include(<execinfo.h>) && !defined(__SANITIZE_ADDRESS__)
#define BH_CRASH_REPORT 1
#include <execinfo.h>
#endif

#ifdef BH_CRASH_REPORT
namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

void Print(const char* text) {
  if (::write(STDERR_FILENO, text, std::strlen(text)) < 0) return;
}

void PrintNumber(int n) {
  char digits[12];
  int i = sizeof digits;
  digits[--i] = '\0';
  do {
    digits[--i] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0 && i > 0);
  Print(digits + i);
}

void OnFatalSignal(int signal) {
  Print("brickhaul: fatal signal ");
  PrintNumber(signal);
  Print(" (");
  Print(sigdescr_np(signal));
  Print(")\nstack:\n");
  void* frames[64];
  const int count = backtrace(frames, 64);
  backtrace_symbols_fd(frames, count, STDERR_FILENO);
  Print("last log lines:\n");
  engine::log::WriteRecentLines(STDERR_FILENO);
  // The handler was reset on entry: the signal now ends the process as it would have.
  std::raise(signal);
}

}  // namespace
#endif

void InstallCrashReport() {
#ifdef BH_CRASH_REPORT
  // backtrace loads its unwinder on first use, which may allocate: not inside the handler.
  void* warm[1];
  backtrace(warm, 1);
  static char stack[64 * 1024];
  stack_t alternate{};
  alternate.ss_sp = stack;
  alternate.ss_size = sizeof stack;
  sigaltstack(&alternate, nullptr);
  struct sigaction action {};
  action.sa_handler = OnFatalSignal;
  action.sa_flags = SA_ONSTACK | SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (const int signal : kFatalSignals)
    sigaction(signal, &action, nullptr);
#endif
}
