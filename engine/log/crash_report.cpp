#include "engine/log/crash_report.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>

#include "engine/log/log.h"

#if defined(__SANITIZE_ADDRESS__)
#define BH_CRASH_REPORT 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BH_CRASH_REPORT 0
#endif
#endif
#if !defined(BH_CRASH_REPORT) && defined(__linux__) && defined(__GLIBC__) && __has_include(<execinfo.h>)
#define BH_CRASH_REPORT 1
#endif

#if BH_CRASH_REPORT
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <sys/wait.h>
#include <ucontext.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#endif

namespace engine::log {

#if !BH_CRASH_REPORT

void InstallCrashReport(std::string_view) {}

#else

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kMaxFrames = 64;

// Everything the handler needs is found at install time and kept in fixed buffers: the handler
// itself only calls functions that are safe in a signal handler (write, read, fork, execve,
// waitpid) and glibc's backtrace, warmed up beforehand.
struct Executable {
  char program[64] = "crash";
  char path[PATH_MAX] = {};       // the executable, for addr2line
  char addr2line[PATH_MAX] = {};  // empty: frames are printed unnamed
  uintptr_t bias = 0;             // load address of a position-independent executable
  uintptr_t begin = 0, end = 0;   // its mapped segments
};
Executable g_exe;

// The handler's scratch space: addr2line's arguments and output.
char g_hex[kMaxFrames][2 + 16 + 1];
char g_out[32 * 1024];

void Print(const char* text, size_t length) {
  if (::write(STDERR_FILENO, text, length) < 0) return;
}
void Print(const char* text) {
  Print(text, std::strlen(text));
}

void FormatNumber(uint64_t n, int base, char* out) {
  char digits[24];
  int i = 0;
  do {
    digits[i++] = "0123456789abcdef"[n % static_cast<uint64_t>(base)];
    n /= static_cast<uint64_t>(base);
  } while (n > 0);
  while (i > 0)
    *out++ = digits[--i];
  *out = '\0';
}

void PrintNumber(uint64_t n) {
  char text[24];
  FormatNumber(n, 10, text);
  Print(text);
}

int FindExecutable(dl_phdr_info* info, size_t, void*) {
  // The first object listed is the executable itself.
  uintptr_t begin = UINTPTR_MAX, end = 0;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
    if (segment.p_type != PT_LOAD) continue;
    begin = std::min<uintptr_t>(begin, segment.p_vaddr);
    end = std::max<uintptr_t>(end, segment.p_vaddr + segment.p_memsz);
  }
  if (end == 0) return 1;
  g_exe.bias = info->dlpi_addr;
  g_exe.begin = info->dlpi_addr + begin;
  g_exe.end = info->dlpi_addr + end;
  return 1;
}

// addr2line from PATH (binutils), found now since the handler may not search.
void FindAddr2line() {
  const char* path = std::getenv("PATH");
  if (!path || !*path) path = "/usr/bin:/bin";
  while (*path) {
    const char* colon = std::strchr(path, ':');
    const size_t length = colon ? static_cast<size_t>(colon - path) : std::strlen(path);
    char candidate[PATH_MAX];
    if (length > 0 && length + sizeof "/addr2line" < sizeof candidate) {
      std::memcpy(candidate, path, length);
      std::memcpy(candidate + length, "/addr2line", sizeof "/addr2line");
      if (::access(candidate, X_OK) == 0) {
        std::memcpy(g_exe.addr2line, candidate, sizeof candidate);
        return;
      }
    }
    if (!colon) return;
    path = colon + 1;
  }
}

// Where the signal arose, from the interrupted context.
uintptr_t InterruptedAddress(const void* context) {
  const auto* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
  return static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
  return static_cast<uintptr_t>(uc->uc_mcontext.pc);
#else
  (void)uc;
  return 0;
#endif
}

bool InExecutable(uintptr_t address) {
  return address >= g_exe.begin && address < g_exe.end;
}

// Runs addr2line on the frames inside the executable; its output in g_out (0-terminated), or
// false when it could not run.
bool Symbolise(void* const* frames, int count) {
  if (!g_exe.addr2line[0] || !g_exe.path[0]) return false;
  const char* argv[8 + kMaxFrames + 1] = {g_exe.addr2line, "-C", "-f", "-i", "-p", "-a", "-e",
                                          g_exe.path};
  int argc = 8;
  for (int i = 0; i < count; ++i) {
    const auto address = reinterpret_cast<uintptr_t>(frames[i]);
    if (!InExecutable(address)) continue;
    // Past the first frame these are return addresses: the call is the byte before.
    g_hex[i][0] = '0';
    g_hex[i][1] = 'x';
    FormatNumber(address - g_exe.bias - (i > 0 ? 1 : 0), 16, g_hex[i] + 2);
    argv[argc++] = g_hex[i];
  }
  if (argc == 8) return false;
  argv[argc] = nullptr;

  int out[2];
  if (::pipe(out) != 0) return false;
#if __GLIBC_PREREQ(2, 34)
  const pid_t child = ::_Fork();  // no fork handlers: safe in a signal handler
#else
  const pid_t child = ::fork();
#endif
  if (child < 0) {
    ::close(out[0]);
    ::close(out[1]);
    return false;
  }
  if (child == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) ::dup2(null, STDERR_FILENO);
    const char* const environment[] = {"LC_ALL=C", nullptr};
    ::execve(argv[0], const_cast<char* const*>(argv), const_cast<char* const*>(environment));
    ::_exit(127);
  }
  ::close(out[1]);
  size_t length = 0;
  for (ssize_t n; length + 1 < sizeof g_out &&
                  (n = ::read(out[0], g_out + length, sizeof g_out - 1 - length)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    length += static_cast<size_t>(n);
  }
  g_out[length] = '\0';
  ::close(out[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return length > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Prints one frame: addr2line's block for it (a line, then one per inlined caller) when it has
// one, else glibc's line.
void PrintFrame(int number, void* frame, const char*& block) {
  Print("#");
  PrintNumber(static_cast<uint64_t>(number));
  Print(number < 10 ? "   " : "  ");
  if (block && *block == '0' && InExecutable(reinterpret_cast<uintptr_t>(frame))) {
    const char* line = block;
    do {
      const char* newline = std::strchr(line, '\n');
      const char* stop = newline ? newline + 1 : line + std::strlen(line);
      if (line != block) Print("     ");
      Print(line, static_cast<size_t>(stop - line));
      line = stop;
    } while (*line == ' ');  // " (inlined by) ..."
    block = line;
    return;
  }
  backtrace_symbols_fd(&frame, 1, STDERR_FILENO);
}

void OnFatalSignal(int signal, siginfo_t*, void* context) {
  Print(g_exe.program);
  Print(": fatal signal ");
  PrintNumber(static_cast<uint64_t>(signal));
  Print(" (");
  Print(sigdescr_np(signal));
  Print(")\nstack:\n");
  void* frames[kMaxFrames];
  const int count = backtrace(frames, kMaxFrames);
  // The handler's own frames come before the interrupted one: leave them out.
  int first = std::min(1, count);
  const uintptr_t pc = InterruptedAddress(context);
  for (int i = 0; i < count; ++i) {
    if (reinterpret_cast<uintptr_t>(frames[i]) != pc) continue;
    first = i;
    break;
  }
  const char* block = Symbolise(frames + first, count - first) ? g_out : nullptr;
  for (int i = first; i < count; ++i)
    PrintFrame(i - first, frames[i], block);
  Print("last log lines:\n");
  WriteRecentLines(STDERR_FILENO);
  // The handler was reset on entry: the signal now ends the process as it would have.
  std::raise(signal);
}

}  // namespace

void InstallCrashReport(std::string_view program) {
  const size_t length = std::min(program.size(), sizeof g_exe.program - 1);
  std::memcpy(g_exe.program, program.data(), length);
  g_exe.program[length] = '\0';
  const ssize_t n = ::readlink("/proc/self/exe", g_exe.path, sizeof g_exe.path - 1);
  g_exe.path[n > 0 ? n : 0] = '\0';
  dl_iterate_phdr(FindExecutable, nullptr);
  FindAddr2line();

  // backtrace loads its unwinder on first use, which may allocate: not inside the handler.
  void* warm[1];
  backtrace(warm, 1);
  static char stack[64 * 1024];
  stack_t alternate{};
  alternate.ss_sp = stack;
  alternate.ss_size = sizeof stack;
  sigaltstack(&alternate, nullptr);
  struct sigaction action {};
  action.sa_sigaction = OnFatalSignal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (const int signal : kFatalSignals)
    sigaction(signal, &action, nullptr);
}

#endif

}  // namespace engine::log
