#pragma once
// A fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) prints the stack and the last log
// lines to stderr, then ends the process as the signal would (exit status, core dump):
//
//   brickhaul: fatal signal 11 (Segmentation fault)
//   stack:
//   #2  0x4f2bc: Autopilot::Update(float) at /src/app/autopilot/autopilot.cpp:120
//   #3  0x51a02: engine::World::Step(float) at /src/engine/core/world.cpp:88
//   #9  /lib/x86_64-linux-gnu/libc.so.6(__libc_start_main+0x85)[0x7f3a1c2271ca]
//   last log lines:
//   [I] autopilot: 15.8 s  order done  WorkshopSite (now at order 2)  cash 0  orders 1
//
// Frames in the executable are named by `addr2line` (binutils), run in a child process: the
// function always, file and line where the build has debug info (debug, profile). Frames in
// shared libraries, or all of them when addr2line is missing, are glibc's backtrace lines.
// `#N` counts from the handler, so the first frame shown is where the signal arose.
//
// Under AddressSanitizer the handlers are not installed: the sanitizer's report stands.
// Linux with glibc only; elsewhere Install does nothing.

#include <string_view>

namespace engine::log {

/// Installs the handlers, on their own stack (a stack overflow is reported too). `program`
/// begins the report's first line. Call once, early in main.
void InstallCrashReport(std::string_view program);

}  // namespace engine::log
