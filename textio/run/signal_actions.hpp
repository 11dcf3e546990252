#pragma once
// A signal's action set, a signal unblocked, and the end of the process by
// a signal, each with async-signal-safe calls only, so that signal handlers
// use them too.
#include <signal.h>
#include <unistd.h>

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

// Ends the process by `signal_number`'s default action, also from inside
// its handler (which runs with it blocked): the action reset, the signal
// unblocked and raised.
[[noreturn]] inline void DieBySignal(int signal_number) {
  SetSignalAction(signal_number, SIG_DFL);
  UnblockSignal(signal_number);
  ::raise(signal_number);
  ::_exit(128 + signal_number);  // not reached: the default action ends the process
}

}  // namespace textio
