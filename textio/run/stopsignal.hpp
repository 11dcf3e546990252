#pragma once
// Stop signals: SIGINT (Ctrl-C outside a reply), SIGQUIT (Ctrl-\ there),
// SIGTERM and SIGHUP end a run cleanly instead of killing it on the spot.
//
// The handler only notes the signal. The main flow sees it before its next
// step, and a wait or a transfer that the signal interrupted sees it at once
// (the handlers restart no system call; syscall.hpp holds the rule for an
// interrupted call): the run then leaves through its end-of-run actions, so
// the report is closed on a whole line, the terminal gets its modes back, and
// the process ends by the same signal, as if it had been killed (the shell
// reports 130, 131, 143 or 129; SIGQUIT leaves no core dump, since the run
// ended cleanly).
//
// A second stop signal while the first is being handled ends the process at
// once: a run that cannot end cleanly can always be killed.

namespace textio {

// Thrown by LeaveRunIfStopped() during the run; only the main flow catches it.
struct RunStopped {};

// Installs the handlers (once). A stop signal that the process was started
// with ignored (a background job of a plain shell, nohup) stays ignored.
void InstallStopSignals();

// Whether a stop signal arrived.
bool StopRequested();

// During the run, a stop signal that arrived leaves the run here: throws
// RunStopped. Once the run is ending (see BeginRunEnd) it does nothing.
void LeaveRunIfStopped();

// The run has begun its end (a report, a break, the normal end, a stop):
// from here on a stop leaves nothing, and the terminal's signal keys are
// keys. The one record of the run's phase.
void BeginRunEnd();
bool RunEnding();

// Ends the process by the stop signal that arrived (default action).
[[noreturn]] void EndByStopSignal();

// An async-signal-safe action for the second stop signal, run before the
// process dies: the terminal's modes given back.
void SetEmergencyRestore(void (*restore)());

// Forgets a stop signal and the run's end, as at a fresh start: at the start
// of every run (RunMainFlow), and for tests.
void ResetStopState();

}  // namespace textio
