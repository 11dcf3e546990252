#include "hulrep/hulrep.hpp"

#include <optional>
#include <string>

#include "core/arrays.hpp"
#include "core/cmdline.hpp"
#include "core/sitefile.hpp"
#include "hulrep/params.hpp"
#include "hulrep/report.hpp"
#include "textio/run/mainflow.hpp"
#include "textio/console/console.hpp"
#include "textio/files/files.hpp"
#include "textio/format/print.hpp"

namespace hulrep {
namespace {

using core::INTEGER;
using textio::ItemEnd;
using textio::Print;

constexpr int kInput = 1;
constexpr int kReport = 3;

// The report's name when the site file was named on the command line, where
// no prompt asks for one.
constexpr std::string_view kDefaultReportName = "HULREP.DAT";

// The main flow in the order of the program's layout.
enum Step {
  kSplitArguments,
  kAskFileNames,
  kSetTrap,
  kOpenInput,       // line 50
  kFileNotFound,    // line 100
  kUnitPrompt,      // line 150
  kUnitDivisor,     // line 200
  kReadFirstLine,   // line 210
  kTrapToUnitPrompt,
  kReadSites,
  kTotalArea,
  kOpenReport,
  kReportHead,
  kYearRecord,
  kCloseReport,
  kEnd,
};

constexpr textio::NumberedLine kNumberedLines[] = {{kOpenInput, 50},
                                                   {kFileNotFound, 100},
                                                   {kUnitPrompt, 150},
                                                   {kUnitDivisor, 200},
                                                   {kReadFirstLine, 210}};
constexpr textio::ProgramInfo kProgram{"HULREP  ", kNumberedLines, kEnd};

// Everything the run keeps, alive for the whole run.
struct RunState {
  explicit RunState(const core::CommandLine& command_line) : command_line(command_line) {}

  const core::CommandLine command_line;
  INTEGER num_args = 0;
  core::ArgArray typed_args;  // in the letters typed
  std::string input_name;
  std::string output_name;
  std::string unit_answer;
  core::YearParams params{};  // built once the unit is known
  core::SiteData site_file{kInput};
  RunningValues running;
};

// The only four answers that end the unit prompt, and the unit each names;
// any other answer brings the prompt back.
constexpr struct {
  std::string_view answer;
  Unit unit;
} kUnitAnswers[] = {{"F", Unit::kFeet}, {"f", Unit::kFeet}, {"M", Unit::kMetres}, {"m", Unit::kMetres}};

std::optional<Unit> UnitOfAnswer(std::string_view answer) {
  for (const auto& entry : kUnitAnswers) {
    if (entry.answer == answer) return entry.unit;
  }
  return std::nullopt;
}

int RunStep(RunState& run, int step) {
  switch (step) {
    case kSplitArguments:
      // The argument as typed: the name to match the file by.
      core::SplitCommandLine(run.num_args, run.typed_args, 1, run.command_line.typed_tail);
      run.input_name = run.typed_args(1);
      textio::ClearScreen();
      if (run.num_args != 0) {
        run.output_name = kDefaultReportName;
        return kSetTrap;
      }
      return kAskFileNames;
    case kAskFileNames:
      textio::MoveCursor(2, 5);
      textio::AskLine("Enter Input Data File Name and Extension....>> ", run.input_name);
      textio::MoveCursor(4, 5);
      textio::AskLine("Enter Output Data File Name with Extension..>> ", run.output_name);
      return kSetTrap;
    case kSetTrap:
      textio::ErrorTrap(kFileNotFound);
      return kOpenInput;
    case kOpenInput:
      textio::OpenInput(run.input_name, kInput);
      return kUnitPrompt;
    case kFileNotFound:
      textio::AskLine("FILE NOT FOUND.. FILENAME:  ", run.input_name);
      return textio::ResumeAt(kOpenInput);
    case kUnitPrompt:
      textio::MoveCursor(7, 5);
      Print(textio::Console())
          .Text("Enter Type of Coordinates (Feet or Meters), Output is in Hectares.", ItemEnd::kLine);
      textio::MoveCursor(9, 15);
      textio::AskLine("Enter 'F' or 'M' >>> ", run.unit_answer);
      return UnitOfAnswer(run.unit_answer) ? kUnitDivisor : kUnitPrompt;
    case kUnitDivisor:
      // Only an answer that ended the prompt leads here.
      run.params = MakeYearParams(UnitOfAnswer(run.unit_answer).value_or(Unit::kMetres));
      return kReadFirstLine;
    case kReadFirstLine:
      // A site file whose first line cannot be read is not mended by another
      // name (its channel is open already): outside the handler the trap is
      // dropped, so the error ends the run with its report.
      if (!textio::InHandler()) textio::ErrorTrap(textio::kNone);
      core::ReadFirstLine(run.site_file);
      return kTrapToUnitPrompt;
    case kTrapToUnitPrompt:
      textio::ErrorTrap(kUnitPrompt);
      return kReadSites;
    case kReadSites:
      core::ReadSites(run.site_file);
      return kTotalArea;
    case kTotalArea:
      core::ComputeTotalArea(run.site_file, run.params);
      return kOpenReport;
    case kOpenReport:
      textio::OpenOutput(run.output_name, kReport);
      return kReportHead;
    case kReportHead:
      run.running = WriteReportHead(textio::Channel(kReport), run.site_file.total_area);
      return kYearRecord;
    case kYearRecord: {
      core::YearResult year;
      if (!core::EvaluateNextYear(run.site_file, run.params, year)) return kCloseReport;
      WriteYear(textio::Channel(kReport), run.running, year, run.site_file.total_area);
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

}  // namespace hulrep
