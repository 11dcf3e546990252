// HULREP and PATCHSUM through a real terminal: each built program runs in a
// tmux pane of 80 by 25 (tests/tmux_pane.hpp) in a scratch directory holding
// a site file; the test types the replies at the prompts as they appear, then
// compares the whole screen, the report file's bytes, the exit status and the
// terminal's modes after the run.
//
// Before each run the shell clears the pane and writes "earlier text" on row
// 1, so the program starts with the cursor at column 1 of row 2: HULREP must
// clear that away, PATCHSUM must leave it and ask where the cursor stands.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/run_program.hpp"
#include "tests/tmux_pane.hpp"

namespace {

using testing_support::BuiltProgram;
using testing_support::Pane;
using testing_support::ProgramCommand;
using testing_support::Quote;
using testing_support::ReadFile;
using testing_support::ReadFixture;

// One reply: once `row` shows `shown` (the prompt, or what stands there when
// a prompt is asked again over an earlier reply), `typed` is typed and `key`
// pressed.
struct Reply {
  int row;
  std::string shown;
  std::string typed;
  std::string key = "Enter";
};

struct TtyCase {
  std::string label;
  std::string program;  // under the build directory
  std::string args;
  std::string sites;    // written as sites.dat
  std::vector<Reply> replies;
  int status;           // a run that ends with 1 or 130 waits for a key first
  std::string report;   // the report file's name; empty when none may exist
  std::string report_bytes;
  std::map<int, std::string> rows;  // the whole screen at the end; other rows empty
};

void PrintTo(const TtyCase& c, std::ostream* out) { *out << c.label; }

const std::string kHulrep = "hulrep/hulrep";
const std::string kPatchsum = "patchsum/patchsum";

const std::string kInputPrompt = "    Enter Input Data File Name and Extension....>>";
const std::string kOutputPrompt = "    Enter Output Data File Name with Extension..>>";
const std::string kUnitLine = "    Enter Type of Coordinates (Feet or Meters), Output is in Hectares.";
const std::string kUnitPrompt = "              Enter 'F' or 'M' >>>";
const std::string kNotFound = "FILE NOT FOUND.. FILENAME:";
const std::string kAskName = "ENTER DATA FILE NAME AND EXTENSION:";

// Row 17 holds the shell's prompt again: HULREP leaves the cursor at column 1
// of the row after its last line.
std::map<int, std::string> HulrepEnd(std::map<int, std::string> rows) {
  rows[17] = "$";
  return rows;
}

std::vector<TtyCase> Cases() {
  const std::string metres = ReadFixture("hulrep/metres.sites");
  const std::string metres_report = ReadFixture("hulrep/metres.expected");
  const std::string worked = ReadFixture("patchsum/worked.sites");
  const std::string worked_report = ReadFixture("patchsum/worked.expected");
  // The running display of the metres fixture after its last year record,
  // "abc 0 0 0": year 0, area 0, six records evaluated.
  const std::map<int, std::string> metres_display = {
      {7, kUnitLine},
      {12, "              TOTAL AREA =    200.00"},
      {14, "              DATE       =         0"},
      {15, "              AREA       =      0.00"},
      {16, "              AREA SUM   =    400.73        No. of Fires    7"}};
  auto with = [](std::map<int, std::string> rows, const std::map<int, std::string>& more) {
    for (const auto& [row, text] : more) rows[row] = text;
    return rows;
  };

  return {
      // Both names asked at rows 2 and 4; a wrong unit answer brings the
      // prompt back at row 9, where the next reply overwrites the old one.
      {"HulrepAsksBothNames", kHulrep, "", metres,
       {{2, kInputPrompt, "sites.dat"},
        {4, kOutputPrompt, "out.rep"},
        {9, kUnitPrompt, "feet"},
        {9, kUnitPrompt + " feet", "m"}},
       0, "out.rep", metres_report,
       HulrepEnd(with(metres_display, {{2, kInputPrompt + " sites.dat"},
                                       {4, kOutputPrompt + " out.rep"},
                                       {9, kUnitPrompt + " meet"}}))},
      // Named on the command line: the unit prompt is the first thing
      // shown; the report is HULREP.DAT. Its last year, 1992, is evaluated.
      {"HulrepNamedOnTheCommandLine", kHulrep, "sites.dat", ReadFixture("hulrep/tiny_feet.sites"),
       {{9, kUnitPrompt, "f"}},
       0, "HULREP.DAT", ReadFixture("hulrep/tiny_feet.expected"),
       HulrepEnd({{7, kUnitLine},
                  {9, kUnitPrompt + " f"},
                  {12, "              TOTAL AREA =      0.00"},
                  {14, "              DATE       =      1992"},
                  {15, "              AREA       =      0.10"},
                  {16, "              AREA SUM   =      1.20        No. of Fires    4"}})},
      // A missing input file is asked for again on the row after the last
      // reply, one row lower for each further failure.
      {"HulrepMissingInputAfterBothNames", kHulrep, "", metres,
       {{2, kInputPrompt, "none.dat"},
        {4, kOutputPrompt, "x.rep"},
        {5, kNotFound, "gone.dat"},
        {6, kNotFound, "sites.dat"},
        {9, kUnitPrompt, "M"}},
       0, "x.rep", metres_report,
       HulrepEnd(with(metres_display, {{2, kInputPrompt + " none.dat"},
                                       {4, kOutputPrompt + " x.rep"},
                                       {5, kNotFound + "  gone.dat"},
                                       {6, kNotFound + "  sites.dat"},
                                       {9, kUnitPrompt + " M"}}))},
      // ... on row 1 of the cleared screen when the name came from the
      // command line.
      {"HulrepMissingInputNamedOnTheCommandLine", kHulrep, "none.dat", metres,
       {{1, kNotFound, "sites.dat"}, {9, kUnitPrompt, "m"}},
       0, "HULREP.DAT", metres_report,
       HulrepEnd(with(metres_display, {{1, kNotFound + "  sites.dat"}, {9, kUnitPrompt + " m"}}))},
      // A site list without an empty line after it: the unit prompt comes
      // back over the first answer, then the same error is fatal.
      {"HulrepErrorAsksTheUnitAgainThenEnds", kHulrep, "sites.dat", "0 0\r\n10 0\r\n",
       {{9, kUnitPrompt, "M"}, {9, kUnitPrompt + " M", "m"}},
       1, "", "",
       {{7, kUnitLine},
        {9, kUnitPrompt + " m"},
        {11, "Input past end of file in line 210 of module HULREP   at address ####:####"},
        {13, "Hit any key to return to system"},
        {14, "$"}}},
      {"HulrepBreakAtTheUnitPrompt", kHulrep, "sites.dat", metres,
       {{9, kUnitPrompt, "x", "C-c"}},
       130, "", "",
       {{7, kUnitLine},
        {9, kUnitPrompt + " x*Break*"},
        {10, "Hit any key to return to system"},
        {11, "$"}}},
      // PATCHSUM never clears: its prompt stands where the shell's cursor
      // stood; a missing file and an empty reply are asked for again on the
      // next row each.
      {"PatchsumAsksWhereTheCursorStands", kPatchsum, "", worked,
       {{2, kAskName, "missing.dat"}, {3, kNotFound, ""}, {4, kNotFound, "sites.dat"}},
       0, "PATCHSUM.DAT", worked_report,
       {{1, "earlier text"},
        {2, kAskName + "     missing.dat"},
        {3, kNotFound},
        {4, kNotFound + "  sites.dat"},
        {5, "$"}}},
      // Named on the command line: nothing at all is shown.
      {"PatchsumNamedOnTheCommandLine", kPatchsum, "sites.dat", worked,
       {},
       0, "PATCHSUM.DAT", worked_report,
       {{1, "earlier text"}, {2, "$"}}},
  };
}

std::vector<std::string> WholeScreen(const std::map<int, std::string>& rows) {
  std::vector<std::string> screen(25);
  for (const auto& [row, text] : rows) screen[row - 1] = text;
  return screen;
}

// The screen with the fatal error report's address, which moves with every
// build, written as ####:####.
// (A scan rather than std::regex, whose code trips GCC 12's
// maybe-uninitialized warning under the sanitizers.)
std::vector<std::string> ScreenWithoutAddress(const Pane& pane) {
  constexpr std::string_view kAt = "at address ";
  constexpr std::string_view kShape = "HHHH:HHHH";  // H: a digit 0-9 or A-F
  auto fits = [&](const std::string& row, std::size_t from) {
    if (row.size() < from + kShape.size()) return false;
    for (std::size_t i = 0; i < kShape.size(); ++i) {
      const char c = row[from + i];
      const bool hex = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
      if (kShape[i] == 'H' ? !hex : c != kShape[i]) return false;
    }
    return true;
  };
  std::vector<std::string> screen = pane.Screen();
  for (auto& row : screen) {
    for (auto at = row.find(kAt); at != std::string::npos; at = row.find(kAt, at + 1)) {
      const std::size_t address = at + kAt.size();
      if (fits(row, address)) row.replace(address, kShape.size(), "####:####");
    }
  }
  return screen;
}

class ProgramsTty : public ::testing::TestWithParam<TtyCase> {
 protected:
  void SetUp() override {
    if (!testing_support::TmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
  }
};

TEST_P(ProgramsTty, DialogueScreenReportAndModes) {
  const TtyCase& c = GetParam();
  Pane pane(c.label);
  const std::filesystem::path dir = pane.File("run");
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "sites.dat", std::ios::binary) << c.sites;

  pane.Run("cd " + Quote(dir.string()) + " && " + ProgramCommand(BuiltProgram(c.program)) + " " + c.args,
           "printf '\\033[H\\033[2J'; echo earlier text; ");
  for (const Reply& reply : c.replies) {
    ASSERT_TRUE(pane.WaitForRow(reply.row, reply.shown))
        << "row " << reply.row << " shows [" << pane.Row(reply.row) << "], not [" << reply.shown
        << "]";
    pane.Type(reply.typed);
    pane.Keys(reply.key);
  }
  if (c.status != 0) {
    ASSERT_TRUE(pane.WaitForText("Hit any key to return to system"));
    ASSERT_TRUE(pane.PressKeyUntilFinished());
  }
  pane.ExpectModesRestored();
  EXPECT_EQ(pane.Status(), c.status);

  const std::vector<std::string> expected = WholeScreen(c.rows);
  pane.WaitFor([&] { return ScreenWithoutAddress(pane) == expected; });
  EXPECT_EQ(ScreenWithoutAddress(pane), expected);

  if (c.report.empty()) {
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      EXPECT_EQ(entry.path().filename(), "sites.dat") << "no report is written";
    }
  } else {
    EXPECT_EQ(ReadFile(dir / c.report), c.report_bytes);
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramsTty, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.label; });

}  // namespace
