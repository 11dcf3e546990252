#include "patchsum/patchsum.hpp"

#include <string>

#include "core/arrays.hpp"
#include "core/cmdline.hpp"
#include "core/sitefile.hpp"
#include "patchsum/params.hpp"
#include "patchsum/report.hpp"
#include "textio/run/mainflow.hpp"
#include "textio/console/console.hpp"
#include "textio/files/files.hpp"

namespace patchsum {
namespace {

using core::INTEGER;

constexpr int kInput = 1;
constexpr int kReport = 3;

// The main flow in the order of the program's layout.
enum Step {
  kSplitArguments,
  kAskFileName,
  kSetTrap,
  kOpenInput,     // line 50
  kFileNotFound,  // line 100
  kReadFirstLine, // line 200
  kReadSites,
  kTotalArea,
  kOpenReport,
  kReportHead,
  kYearRecord,
  kCloseReport,
  kEnd,
};

constexpr textio::NumberedLine kNumberedLines[] = {
    {kOpenInput, 50}, {kFileNotFound, 100}, {kReadFirstLine, 200}};
constexpr textio::ProgramInfo kProgram{"PATCHSUM", kNumberedLines, kEnd};

// Everything the run keeps, alive for the whole run.
struct RunState {
  explicit RunState(const core::CommandLine& command_line) : command_line(command_line) {}

  const core::CommandLine command_line;
  const core::YearParams params = MakeYearParams();
  INTEGER num_args = 0;
  core::ArgArray typed_args;  // in the letters typed
  std::string input_name;
  core::SiteData site_file{kInput};
};

int RunStep(RunState& run, int step) {
  switch (step) {
    case kSplitArguments:
      // The argument as typed: the name to match the file by.
      core::SplitCommandLine(run.num_args, run.typed_args, 1, run.command_line.typed_tail);
      run.input_name = run.typed_args(1);
      return run.num_args == 0 ? kAskFileName : kSetTrap;
    case kAskFileName:
      textio::AskLine("ENTER DATA FILE NAME AND EXTENSION:     ", run.input_name);
      return kSetTrap;
    case kSetTrap:
      textio::ErrorTrap(kFileNotFound);
      return kOpenInput;
    case kOpenInput:
      textio::OpenInput(run.input_name, kInput);
      // Once the site file is open, a run-time error can no longer be mended
      // by another name: it ends the run with its report.
      textio::ErrorTrap(textio::kNone);
      return kReadFirstLine;
    case kFileNotFound:
      textio::AskLine("FILE NOT FOUND.. FILENAME:  ", run.input_name);
      return textio::ResumeAt(kOpenInput);
    case kReadFirstLine:
      core::ReadFirstLine(run.site_file);
      return kReadSites;
    case kReadSites:
      core::ReadSites(run.site_file);
      return kTotalArea;
    case kTotalArea:
      core::ComputeTotalArea(run.site_file, run.params);
      return kOpenReport;
    case kOpenReport:
      textio::OpenOutput("PATCHSUM.DAT", kReport);
      return kReportHead;
    case kReportHead:
      WriteReportHead(textio::Channel(kReport), run.site_file.total_area);
      return kYearRecord;
    case kYearRecord: {
      core::YearResult year;
      if (!core::EvaluateNextYear(run.site_file, run.params, year)) return kCloseReport;
      WriteYear(textio::Channel(kReport), year, run.site_file.total_area);
      return kYearRecord;
    }
    case kCloseReport:
      textio::CloseFiles({kReport});
      textio::ProgramEnd();
  }
  return kEnd;
}

}  // namespace

int Run(const core::CommandLine& command_line) {
  RunState run(command_line);
  return textio::RunMainFlow(kProgram, kSplitArguments,
                             [&](int step) { return RunStep(run, step); });
}

}  // namespace patchsum
