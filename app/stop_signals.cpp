/*
 * The handler does nothing but store the signal's number, and the running loop polls it through
 * Caught.
 */
#include "app/stop_signals.h"

namespace {

volatile std::sig_atomic_t g_caught = 0;

void OnStopSignal(int signal) {
  g_caught = signal;
}

}  // namespace

StopSignals::StopSignals() {
  // Cleared before the handlers go in, so a signal arriving during the setup is kept.
  g_caught = 0;
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  action.sa_flags = SA_RESTART;  // the store's reads and writes go on undisturbed
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, &previousInt_);
  sigaction(SIGTERM, &action, &previousTerm_);
}

StopSignals::~StopSignals() {
  sigaction(SIGINT, &previousInt_, nullptr);
  sigaction(SIGTERM, &previousTerm_, nullptr);
}

int StopSignals::Caught() {
  return g_caught;
}
