/*
 * Turns a first stop signal into a flag that the run polls, and a second into immediate death.
 * OnStopSignal stores the number in g_signal, LeaveRunIfStopped throws on it until BeginRunEnd
 * sets g_ending, and EndByStopSignal dies by the stored number.
 */
#include "textio/run/stopsignal.hpp"

#include <signal.h>
#include <sys/resource.h>

#include <csignal>

#include "textio/run/signal_actions.hpp"

namespace textio {
namespace {

constexpr int kStopSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};

volatile std::sig_atomic_t g_signal = 0;
volatile std::sig_atomic_t g_ending = 0;
void (*volatile g_emergency)() = nullptr;
bool g_installed = false;

void OnStopSignal(int signal_number) {
  if (g_signal != 0) {
    if (g_emergency) g_emergency();
    DieBySignal(signal_number);
  }
  g_signal = signal_number;
}

}  // namespace

void InstallStopSignals() {
  if (g_installed) return;
  g_installed = true;
  for (int signal_number : kStopSignals) {
    struct sigaction previous {};
    ::sigaction(signal_number, nullptr, &previous);
    if (previous.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // With all four blocked in the handler, none can slip between its test of g_signal and the
    // store: a SIGTERM arriving while SIGINT is handled waits, then takes the second-signal
    // branch.
    for (int other : kStopSignals) sigaddset(&action.sa_mask, other);
    action.sa_flags = 0;  // no SA_RESTART: a blocked read or write returns EINTR
    ::sigaction(signal_number, &action, nullptr);
  }
}

bool StopRequested() { return g_signal != 0; }

void LeaveRunIfStopped() {
  if (g_signal != 0 && !g_ending) throw RunStopped{};
}

void BeginRunEnd() { g_ending = 1; }
bool RunEnding() { return g_ending != 0; }

void EndByStopSignal() {
  // SIGQUIT asks for a core dump, which a run that ended cleanly has no use for.
  if (g_signal == SIGQUIT) {
    const rlimit no_core{0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);
  }
  DieBySignal(g_signal);
}

void SetEmergencyRestore(void (*restore)()) { g_emergency = restore; }

// The handlers, g_installed and g_emergency stay as they are.
void ResetStopState() {
  g_signal = 0;
  g_ending = 0;
}

}  // namespace textio
