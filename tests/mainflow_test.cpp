/*
 * Small step functions are run through RunMainFlow to pin down how errors, resumes, breaks and
 * program ends steer control from step to step. A step's body returns the number of the next step
 * or leaves through RunError, ProgramEnd or Break. The fixture redirects the report into a global
 * string and counts end actions, so a test can compare exit status, visited steps, report text and
 * cleanup together. SetUp must reset these globals before each run because they are shared.
 */
#include "textio/run/mainflow.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "textio/run/runerror.hpp"

namespace textio {
namespace {

using ::testing::MatchesRegex;

// A four-step toy program: 0 sets the trap, 1 is the guarded work, 2 is the
// handler, 3 is the last step. Numbered lines 50 at step 1, 100 at step 2.
enum Step { kSetTrap, kWork, kHandler, kLast, kEnd };
constexpr NumberedLine kLines[] = {{kWork, 50}, {kHandler, 100}};
// The name is padded to eight characters, which is why the expected reports show six blanks
// between TOY and "at": five of padding and one separator.
constexpr ProgramInfo kToy{"TOY     ", kLines, kEnd};

std::string report;
std::vector<std::string> trace;
int end_actions_run = 0;

void CaptureReport(std::string_view text) { report += text; }
void CountEndAction() { ++end_actions_run; }

class MainFlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    report.clear();
    trace.clear();
    end_actions_run = 0;
    SetReportHooks({.write = CaptureReport});
    // Registered again before each test, while the tests expect a count of exactly 1, so
    // registrations must not pile up from run to run.
    AtEndOfRun(CountEndAction);
  }
  // The hook stays set beyond a run, so it is put back to the default here; otherwise later tests
  // would write into `report`.
  void TearDown() override { SetReportHooks({}); }
};

// Runs the toy program; `work` and `handler` are the bodies of steps 1 and 2,
// returning the next step.
int RunToy(const std::function<int()>& work, const std::function<int()>& handler) {
  return RunMainFlow(kToy, kSetTrap, [&](int step) -> int {
    // Recorded before the body runs, so a step that raises an error still appears in the trace.
    trace.push_back(std::to_string(step));
    switch (step) {
      case kSetTrap: ErrorTrap(kHandler); return kWork;
      case kWork: return work();
      case kHandler: return handler();
      default: return kEnd;
    }
  });
}

TEST_F(MainFlowTest, TrappedErrorGoesToTargetAndResumeReturns) {
  int tries = 0;
  // The first two tries fail and the third passes, giving 1, 2, 1, 2, 1, 3 after the trap step.
  // Step 0 is not visited again, so the trap must still be armed after a resume.
  const int status = RunToy([&] { if (++tries < 3) RunError(53); return kLast; },
                            [] { EXPECT_TRUE(InHandler()); EXPECT_EQ(CurrentErrorNumber(), 53);
                                 return ResumeAt(kWork); });
  EXPECT_EQ(status, kExitNormal);
  EXPECT_EQ(trace, (std::vector<std::string>{"0", "1", "2", "1", "2", "1", "3"}));
  EXPECT_EQ(report, "");
  EXPECT_EQ(end_actions_run, 1);
}

TEST_F(MainFlowTest, SecondErrorInsideHandlerIsFatal) {
  // The explicit return type is needed: a body without a return statement would deduce void and
  // not convert to a function returning int. The report must name error 62 from step 2, not the
  // trapped 53.
  const int status = RunToy([] () -> int { RunError(53); }, [] () -> int { RunError(62); });
  EXPECT_EQ(status, kExitFatal);
  EXPECT_THAT(report, MatchesRegex("\r\nInput past end of file in line 100 of module TOY      "
                                   "at address [0-9A-F]{4}:[0-9A-F]{4}\r\n"));
  EXPECT_EQ(end_actions_run, 1);
}

TEST_F(MainFlowTest, ErrorWithoutTargetNamesLatestNumberedLine) {
  const int status = RunMainFlow(kToy, kLast, [](int step) -> int {
    if (step == kLast) RunError(11);
    return kEnd;
  });
  EXPECT_EQ(status, kExitFatal);
  EXPECT_THAT(report, MatchesRegex("\r\nDivision by zero in line 100 of module TOY      at address "
                                   "0003:[0-9A-F]{4}\r\n"));
}

TEST_F(MainFlowTest, ErrorBeforeFirstNumberedLineHasNoLineNumber) {
  RunMainFlow(kToy, kSetTrap, [](int) -> int { RunError(62); });
  EXPECT_THAT(report, MatchesRegex("\r\nInput past end of file in module TOY      at address "
                                   "[0-9A-F]{4}:[0-9A-F]{4}\r\n"));
}

TEST_F(MainFlowTest, ResumeOutsideHandlerRaisesError20) {
  RunToy([] { return ResumeAt(kLast); }, [] { return ResumeAt(kLast); });
  // Error 20 is trapped once; the handler's own ResumeAt is then legal.
  EXPECT_EQ(trace, (std::vector<std::string>{"0", "1", "2", "3"}));
  EXPECT_EQ(report, "");
}

TEST_F(MainFlowTest, ClearingTrapInsideHandlerEndsWithCurrentError) {
  const int status = RunToy([] () -> int { RunError(55); }, [] { ErrorTrap(kNone); return kLast; });
  EXPECT_EQ(status, kExitFatal);
  EXPECT_THAT(report, MatchesRegex("\r\nFile already open in line 50 of module TOY .*"));
}

TEST_F(MainFlowTest, ReachingTheEndInsideHandlerIsNoResume) {
  // Leaving the handler by a plain return does not end error handling, so step 3 still runs as
  // part of it and the end of the program is then an error.
  const int status = RunToy([] () -> int { RunError(5); }, [] { return kLast; });
  EXPECT_EQ(status, kExitFatal);
  EXPECT_THAT(report, MatchesRegex("\r\nNo RESUME in line 100 of module TOY .*"));
}

TEST_F(MainFlowTest, ProgramEndInsideHandlerIsNormal) {
  const int status = RunToy([] () -> int { RunError(5); }, [] () -> int { ProgramEnd(); });
  EXPECT_EQ(status, kExitNormal);
  EXPECT_EQ(end_actions_run, 1);
}

TEST_F(MainFlowTest, BreakEndsWith130AfterEndActions) {
  const int status = RunToy([] () -> int { Break(); }, [] { return kLast; });
  EXPECT_EQ(status, kExitBreak);
  EXPECT_EQ(end_actions_run, 1);
  EXPECT_EQ(report, "");  // standard input is not a terminal under test
}

TEST_F(MainFlowTest, ErrorNumbersAbove255AreNeverTrapped) {
  const int status = RunToy([] () -> int { RunError(300); }, [] { return kLast; });
  EXPECT_EQ(status, kExitFatal);
  EXPECT_THAT(report, MatchesRegex("\r\nUnprintable errormodule TOY      at address .*"));
}

TEST(ErrorMessages, TableAndFallback) {
  struct Case { int number; std::string_view message; };
  // The first element spells out Case because bare braces give the loop no type to deduce.
  for (Case c : {Case{5, "Illegal function call"}, {6, "Overflow"}, {9, "Subscript out of range"},
                 {53, "File not found"}, {62, "Input past end of file"}, {75, "Path/File access error"},
                 {1, "Unprintable error"}, {8, "Unprintable error"}, {255, "Unprintable error"}}) {
    EXPECT_EQ(ErrorMessage(c.number), c.message) << c.number;
  }
}

}  // namespace
}  // namespace textio
