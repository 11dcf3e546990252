#include "textio/run/mainflow.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "textio/run/runerror.hpp"
#include "textio/run/stopsignal.hpp"
#include "textio/run/syscall.hpp"

namespace textio {
namespace {

struct ProgramEnded {
  int status;
};

// Raised by ErrorTrap(kNone) inside the handler: the current error is fatal.
struct CurrentErrorFatal {};

struct ErrorState {
  int number = 0;
  bool in_handler = false;
  int trap = kNone;
  int place = kNone;  // step where the current error happened
  std::uint16_t site = 0;
};

ErrorState state;
ReportHooks hooks;

std::vector<void (*)()>& EndActions() {
  static std::vector<void (*)()> actions;
  return actions;
}

void WriteOut(std::string_view text) {
  if (hooks.write) {
    hooks.write(text);
    return;
  }
  sys::WriteAll(STDOUT_FILENO, text);  // nowhere to tell a failure
}

void RunEndActions() {
  for (auto action : EndActions()) action();
}

bool BothOnConsole() { return ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO); }

void HitAnyKey() {
  if (!BothOnConsole()) return;
  WriteOut("\r\nHit any key to return to system");
  if (hooks.wait_key) hooks.wait_key();
  WriteOut("\r\n");
}

int NumberedLineOf(const ProgramInfo& program, int step) {
  int line = 0;
  for (const auto& numbered : program.lines) {
    if (numbered.step <= step) line = numbered.number;
  }
  return line;
}

// A fatal report or a break has begun: no more stops by signal, and on the
// terminal the signal keys are keys until the run has ended.
void BeginReportOrBreak() {
  BeginRunEnd();
  if (hooks.begin_end) hooks.begin_end();
}

// A run stopped by a signal ends by that signal once it has left.
int Finish(int status) {
  if (hooks.leave) hooks.leave();
  if (StopRequested()) EndByStopSignal();
  return status;
}

int FatalReport(const ProgramInfo& program, int number, int step, std::uint16_t site) {
  BeginReportOrBreak();
  WriteOut(FatalReportText(number, NumberedLineOf(program, step), program.module,
                           static_cast<unsigned>(std::max(step, 0)), site));
  RunEndActions();
  HitAnyKey();
  return Finish(kExitFatal);
}

// Memory that runs out anywhere in a step is error 7 "Out of memory", raised
// there: it takes the route of every other run-time error.
int RunOneStep(const std::function<int(int step)>& run_step, int step) {
  try {
    return run_step(step);
  } catch (const std::bad_alloc&) {
    RunError(err::kOutOfMemory);
  }
}

}  // namespace

std::string FatalReportText(int number, int line, std::string_view module, unsigned segment,
                            unsigned offset) {
  std::string text = "\r\n";
  text += ErrorMessage(number);
  if (number < 256) {
    text += " in ";
    if (line != 0) text += "line " + std::to_string(line) + " of ";
  }
  char address[16];
  std::snprintf(address, sizeof address, "%04X:%04X", segment & 0xFFFF, offset & 0xFFFF);
  text += "module ";
  text += module;
  text += " at address ";
  text += address;
  text += "\r\n";
  return text;
}

int RunMainFlow(const ProgramInfo& program, int first_step,
                const std::function<int(int step)>& run_step) {
  state = ErrorState{};
  ResetStopState();
  InstallStopSignals();
  int step = first_step;
  for (;;) {
    try {
      LeaveRunIfStopped();  // a stop signal ends the run before its next step
      if (step == program.end_step) {
        if (state.in_handler) RunError(err::kNoResume);
        ProgramEnd();
      }
      step = RunOneStep(run_step, step);
    } catch (const RunErrorRaised& error) {
      if (!state.in_handler && error.number < 256 && state.trap != kNone) {
        state.number = error.number;
        state.place = step;
        state.site = error.site;
        state.in_handler = true;
        step = state.trap;
      } else {
        return FatalReport(program, error.number, step, error.site);
      }
    } catch (const CurrentErrorFatal&) {
      return FatalReport(program, state.number, state.place, state.site);
    } catch (const RunStopped&) {
      BeginRunEnd();
      RunEndActions();
      return Finish(kExitBreak);
    } catch (const ProgramEnded& exit) {
      if (exit.status == kExitBreak) {
        BeginReportOrBreak();
      } else {
        BeginRunEnd();
      }
      RunEndActions();
      if (exit.status == kExitBreak) HitAnyKey();
      return Finish(exit.status);
    }
  }
}

void ErrorTrap(int step) {
  state.trap = step;
  if (step == kNone && state.in_handler) throw CurrentErrorFatal{};
}

int ResumeAt(int step) {
  if (!state.in_handler) RunError(err::kResumeWithoutError);
  state.in_handler = false;
  state.number = 0;
  return step;
}

void ProgramEnd() { throw ProgramEnded{kExitNormal}; }
void Break() { throw ProgramEnded{kExitBreak}; }

bool InHandler() { return state.in_handler; }
int CurrentErrorNumber() { return state.number; }

void AtEndOfRun(void (*action)()) {
  auto& actions = EndActions();
  if (std::find(actions.begin(), actions.end(), action) == actions.end()) {
    actions.push_back(action);
  }
}

void SetReportHooks(const ReportHooks& new_hooks) { hooks = new_hooks; }

}  // namespace textio
