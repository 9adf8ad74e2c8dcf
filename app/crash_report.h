#pragma once
// A fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) prints the stack and the last log
// lines to stderr, then ends the process as the signal would (exit status, core dump):
//
//   brickhaul: fatal signal 11 (Segmentation fault)
//   stack:
//   build/debug/app/brickhaul(_ZN9Autopilot6UpdateEv+0x1c)[0x55d0c2a1f2bc]
//   ...
//   last log lines:
//   [I] autopilot: 15.8 s  order done  WorkshopSite (now at order 2)  cash 0  orders 1
//
// The executable exports its symbols, so frames name their functions (mangled: pipe the report
// through c++filt; `addr2line -f -C -e EXE ADDRESS` gives file and line in a debug build).
// Builds with AddressSanitizer keep the sanitizer's own report instead; builds without glibc's
// backtrace (a browser build) have none.

/// Installs the handlers, on their own stack (a stack overflow is reported too).
void InstallCrashReport();
