#pragma once
// A signal's action set, and a signal unblocked, each with the one
// async-signal-safe call it takes, so that signal handlers use them too.
#include <signal.h>

namespace textio {

// `handler` (a function, SIG_DFL or SIG_IGN) for `signal_number`, with no
// other signal blocked while it runs and `flags` (such as SA_RESTART).
inline void SetSignalAction(int signal_number, void (*handler)(int), int flags = 0) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  ::sigaction(signal_number, &action, nullptr);
}

inline void UnblockSignal(int signal_number) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal_number);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

}  // namespace textio
