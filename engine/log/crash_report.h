#pragma once
// A fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) prints the stack and the last log
// lines to stderr, then ends the process as the signal would (exit status, core dump):
//
//   mygame: fatal signal 11 (Segmentation fault)
//   stack:
//   #0   0x000000000004f2bc: Mover::Update() at /src/game/mover.cpp:120
//   #1   0x0000000000051a02: engine::World::Step(float) at /src/engine/core/world.cpp:88
//         (inlined by) ...
//   #9   /lib/x86_64-linux-gnu/libc.so.6(__libc_start_main+0x85)[0x7f3a1c2271ca]
//   last log lines:
//   [I] scene: opened "yard"
//   [E] mover: no path
//
// Frames in the executable are named by `addr2line` (binutils), run in a child process: the
// function always, file and line where the build has debug info (debug, profile). Frames in
// shared libraries, or all of them when addr2line is missing, are glibc's backtrace lines.
// `#0` is where the signal arose (the handler's own frames are left out); the address after it
// is the one in the file, for `addr2line -e EXE` or gdb.
//
// Under AddressSanitizer the handlers are not installed: the sanitizer's report stands.
// Linux with glibc only; elsewhere Install does nothing.

#include <string_view>

namespace engine::log {

/// Installs the handlers, on their own stack (a stack overflow is reported too). `program`
/// begins the report's first line. Call once, early in main.
void InstallCrashReport(std::string_view program);

}  // namespace engine::log
