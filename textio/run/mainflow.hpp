#pragma once
// The error model and the program end.
//
// A program's main flow is a list of numbered steps run by RunMainFlow: each
// step does its work and returns the index of the step to run next. The trap
// target, the handler state and the numbered lines are data of that loop:
//
//   - ErrorTrap(step) points later run-time errors at a step; ErrorTrap(kNone)
//     clears the target (inside the handler this ends the run with the fatal
//     error report of the current error).
//   - A run-time error raised while a target is set and the flow is not inside
//     its handler abandons the failing step (and every routine it called) and
//     continues at the target, inside the handler. Any other run-time error
//     ends the run with the fatal error report.
//   - ResumeAt(step), returned by a handler step, leaves the handler and
//     continues at that step; outside the handler it raises error 20.
//   - ProgramEnd() ends the run normally; Break() ends it after Ctrl-C.
//   - Memory that runs out in a step (std::bad_alloc) is run-time error 7
//     "Out of memory", routed as any other.
//
// End-of-run actions run exactly once however a run ends. The exit status is
// 0 after a normal end, 1 after a fatal error report and 130 after a break.
// A stop signal (stopsignal.hpp) ends the run before its next step: the
// end-of-run actions run, then the process ends by that signal.
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace textio {

// A numbered line begins at a step and covers every later step up to the next
// numbered line (the steps are numbered in the order of the program's layout).
struct NumberedLine {
  int step;
  int number;
};

struct ProgramInfo {
  std::string_view module;              // exactly 8 characters, blank-padded
  std::span<const NumberedLine> lines;  // ascending by step
  int end_step;                         // reaching this step ends the main flow
};

inline constexpr int kNone = -1;

inline constexpr int kExitNormal = 0;
inline constexpr int kExitFatal = 1;
inline constexpr int kExitBreak = 130;

// Runs the main flow from `first_step` and returns the exit status.
int RunMainFlow(const ProgramInfo& program, int first_step,
                const std::function<int(int step)>& run_step);

void ErrorTrap(int step);
int ResumeAt(int step);
[[noreturn]] void ProgramEnd();
[[noreturn]] void Break();

bool InHandler();
int CurrentErrorNumber();  // 0 when no error is being handled

// Registers an action for the end of every run (registering the same function
// twice keeps one). Actions run in the order of registration.
void AtEndOfRun(void (*action)());

// How the fatal error report and the break reach the user. The console sets
// these; the defaults write to standard output and wait for nothing.
struct ReportHooks {
  // Writes text (CR LF line ends included) where standard output goes.
  void (*write)(std::string_view text) = nullptr;
  // "Hit any key": a short pause, pending keys discarded, one key awaited.
  void (*wait_key)() = nullptr;
  // A fatal report or a break begins: from here to the end of the run the
  // terminal delivers Ctrl-C, Ctrl-\ and Ctrl-Z as keys.
  void (*begin_end)() = nullptr;
  // The last thing before the run returns its status (restore the terminal).
  void (*leave)() = nullptr;
};
void SetReportHooks(const ReportHooks& hooks);

// The text of the fatal error report's first part, the message line with
// its place ("... in line L of module M at address SSSS:OOOO"): for tests
// and for the report itself. `line` is 0 when no numbered line precedes.
std::string FatalReportText(int number, int line, std::string_view module,
                            unsigned segment, unsigned offset);

}  // namespace textio
