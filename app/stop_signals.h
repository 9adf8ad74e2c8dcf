#pragma once
// SIGINT and SIGTERM end a run that has no window (headless and screenshot runs) the way its
// last frame does: the loop stops after the frame it is in, and the run leaves the usual way
// (the components told, the save checkpointed, the statistics printed). A window gets both as
// SDL's quit event instead.
//
//   const StopSignals stop;              // for the length of the loop
//   while (... && !StopSignals::Caught()) world.Step(dt);
#include <csignal>

class StopSignals {
 public:
  /// Catches SIGINT and SIGTERM until destroyed; the handlers found are put back then.
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  /// The signal caught since the last StopSignals was made, or 0.
  static int Caught();
  /// The exit code of a run a signal stopped: 128 + the signal, as a shell reports it.
  static int ExitCode(int signal) { return 128 + signal; }

 private:
  struct sigaction previousInt_ {};
  struct sigaction previousTerm_ {};
};
