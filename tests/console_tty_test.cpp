// The console on a real terminal: tests/tools/console_demo runs in a tmux
// pane of 80 by 25 under a plain shell (tests/tmux_pane.hpp); the test types
// keys and reads the screen. The terminal's modes must be the same after a
// run as before it, however the run ends.
#include <signal.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/run_program.hpp"
#include "tests/tmux_pane.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::BuiltProgram;
using testing_support::Pane;
using testing_support::ProgramCommand;
using testing_support::ReadFile;
using testing_support::TmuxInstalled;

// Runs the demo in the pane; it writes its process id into the pane's "pid".
void StartDemo(const Pane& pane, const std::string& arguments, const std::string& before_shell = "",
               bool own_interrupt = false) {
  const std::string demo = ProgramCommand(BuiltProgram("tests/console_demo"));
  pane.Run(demo + " " + arguments + " " + pane.File("pid"), before_shell, own_interrupt);
}

class ConsoleTty : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp keeps the test body from running, so no pane is opened without tmux.
    if (!TmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
  }
  static std::string Name() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }
};

TEST_F(ConsoleTty, DialogueEditsRepliesAndRedoesARefusedOne) {
  Pane pane(Name());
  StartDemo(pane, "screen");
  ASSERT_TRUE(pane.WaitForRow(2, "    First >>"));
  EXPECT_EQ(pane.Row(1), "") << "the screen was cleared";

  // Editing keys as the terminal sends them: Left, Ins, End.
  pane.Type("helo");
  pane.Keys("Left");
  pane.Keys("IC");
  pane.Type("l");
  pane.Keys("End");
  // Still clear after the editing keys, so the flag seen next can only come from the Up key.
  EXPECT_EQ(pane.Flag("#{window_bell_flag}"), "0");
  pane.Keys("Up");  // no use in a reply: the bell
  ASSERT_TRUE(pane.WaitFor([&] { return pane.Flag("#{window_bell_flag}") == "1"; }));
  ASSERT_TRUE(pane.WaitForRow(2, "    First >> hello"));
  pane.Keys("Enter");
  ASSERT_TRUE(pane.WaitForRow(5, "    You typed [hello]"));

  ASSERT_TRUE(pane.WaitForRow(9, "              Enter 'F' or 'M' >>>"));
  pane.Type("F,M");
  pane.Keys("Enter");
  // Waits for the row written last; the two rows above it are then complete and can be read at
  // once.
  ASSERT_TRUE(pane.WaitForRow(11, "Redo from start"));
  EXPECT_EQ(pane.Row(9), "              Enter 'F' or 'M' >>> F,M");
  EXPECT_EQ(pane.Row(10), "");
  ASSERT_TRUE(pane.WaitForRow(12, "Enter 'F' or 'M' >>>"));
  pane.Type("  m  ");
  pane.Keys("Enter");
  ASSERT_TRUE(pane.WaitForRow(13, "Unit [m]"));
  pane.ExpectModesRestored();
  EXPECT_EQ(pane.Status(), 0);
}

// While a reply is being read, Ctrl-C is handled as a key: the run ends with its own text on the
// screen and not at once by a signal.
TEST_F(ConsoleTty, CtrlCWritesBreakAndWaitsForAKey) {
  Pane pane(Name());
  StartDemo(pane, "screen");
  ASSERT_TRUE(pane.WaitForRow(2, "    First >>"));
  pane.Type("ab");
  pane.Keys("Left");
  pane.Keys("C-c");
  // "*Break*" at the cursor, which stood on the b.
  ASSERT_TRUE(pane.WaitForRow(2, "    First >> a*Break*"));
  ASSERT_TRUE(pane.WaitForRow(3, "Hit any key to return to system"));
  // The message alone must not end the run; it takes a key.
  EXPECT_FALSE(pane.Finished());
  ASSERT_TRUE(pane.PressKeyUntilFinished());
  pane.ExpectModesRestored();
  // 130 is 128 + SIGINT (2), the status a shell gives for an interrupted program.
  EXPECT_EQ(pane.Status(), 130);
}

TEST_F(ConsoleTty, FatalErrorReportOnTheScreen) {
  Pane pane(Name());
  StartDemo(pane, "fatal");
  ASSERT_TRUE(pane.WaitForRow(1, "Number >>"));
  pane.Type("12");
  pane.Keys("Enter");
  ASSERT_TRUE(pane.WaitForText("Hit any key to return to system"));
  // One snapshot serves all the checks below. It counts rows from 0, while Row and WaitForRow
  // count from 1.
  const auto screen = pane.Screen();
  EXPECT_EQ(screen[0], "Number >> 12");
  EXPECT_EQ(screen[1], "");
  // Compares only the start of the row, since the address that follows is not fixed here.
  EXPECT_EQ(screen[2].rfind("Division by zero in line 20 of module DEMO     at address ", 0), 0u)
      << screen[2];
  EXPECT_EQ(screen[3], "");
  EXPECT_EQ(screen[4], "Hit any key to return to system");
  ASSERT_TRUE(pane.PressKeyUntilFinished());
  pane.ExpectModesRestored();
  EXPECT_EQ(pane.Status(), 1);
}

TEST_F(ConsoleTty, SigtermRestoresTheTerminalAndEndsByTheSignal) {
  Pane pane(Name());
  StartDemo(pane, "screen");
  ASSERT_TRUE(pane.WaitForRow(2, "    First >>"));
  pane.Type("half");
  // The typed text must be on the screen first, so that the signal arrives in the middle of a
  // reply.
  ASSERT_TRUE(pane.WaitForRow(2, "    First >> half"));
  // Pid() is the number the demo wrote itself, so the signal goes to the demo and not to the shell
  // around it.
  ASSERT_EQ(::kill(pane.Pid(), SIGTERM), 0);
  pane.ExpectModesRestored();
  EXPECT_EQ(pane.Status(), 128 + SIGTERM);
}

TEST_F(ConsoleTty, CtrlCDuringWorkIsTheInterruptSignal) {
  Pane pane(Name());
  // The count is so large that the work is still going on when the key arrives.
  StartDemo(pane, "redraw 2000000000", "", true);
  // Row 14 shows that the drawing has begun; an earlier Ctrl-C would test the start-up instead.
  ASSERT_TRUE(pane.WaitFor([&] { return pane.Row(14).rfind("              RECORD", 0) == 0; }));
  pane.Keys("C-c");
  pane.ExpectModesRestored();
  EXPECT_EQ(pane.Status(), 128 + SIGINT);
}

TEST_F(ConsoleTty, StopGivesTheTerminalBackAndContinueRepaints) {
  Pane pane(Name());
  // "set -m" turns on the shell's job control, without which the stopped demo could not be resumed
  // with fg.
  StartDemo(pane, "screen", "set -m; ");
  ASSERT_TRUE(pane.WaitForRow(2, "    First >>"));
  pane.Type("ab");
  ASSERT_TRUE(pane.WaitForRow(2, "    First >> ab"));
  ASSERT_EQ(::kill(pane.Pid(), SIGTSTP), 0);
  // Stopped: the shell goes on with its command line, with its own modes.
  pane.ExpectModesRestored();
  // The shell reports a stopped job as 128 plus the signal's number, just as it does a killed one.
  EXPECT_EQ(pane.Status(), 128 + SIGTSTP);
  ASSERT_TRUE(pane.WaitForText("Stopped"));

  // Continued: the screen is drawn again, the reply goes on where it was.
  const std::string resumed = pane.File("resumed");
  // The clear wipes the old picture, so the rows awaited next must come from the demo's repaint.
  // fg returns when the demo ends; then its status and the terminal modes are saved. The mv comes
  // last, so once "resumed" exists both files are complete.
  pane.Type("clear; fg >/dev/null; echo $? > " + resumed + ".tmp; stty -g > " +
            pane.File("after") + "; mv " + resumed + ".tmp " + resumed);
  pane.Keys("Enter");
  ASSERT_TRUE(pane.WaitForRow(2, "    First >> ab"));
  // Only the c is typed after the stop; "[abc]" below shows that the a and b survived it.
  pane.Type("c");
  pane.Keys("Enter");
  ASSERT_TRUE(pane.WaitForRow(5, "    You typed [abc]"));
  ASSERT_TRUE(pane.WaitForRow(9, "              Enter 'F' or 'M' >>>"));
  pane.Type("f");
  pane.Keys("Enter");
  ASSERT_TRUE(pane.WaitFor([&] { return fs::exists(resumed); }));
  EXPECT_EQ(std::atoi(ReadFile(resumed).c_str()), 0);
  // The command line above wrote "after" anew when the demo ended, so this compares the modes
  // after the resumed run.
  EXPECT_EQ(ReadFile(pane.File("after")), ReadFile(pane.File("before")));
}

TEST_F(ConsoleTty, WithoutAClearPromptsGoWhereTheCursorStands) {
  Pane pane(Name());
  StartDemo(pane, "inline", "echo earlier text; ");
  ASSERT_TRUE(pane.WaitForText("ENTER NAME:"));
  auto screen = pane.Screen();
  // An index from 0, as Screen() counts. The prompt is therefore at Row(prompt_row + 1), and the
  // answer in the row below it at prompt_row + 2.
  int prompt_row = 0;
  while (screen[prompt_row] != "ENTER NAME:") ++prompt_row;
  EXPECT_EQ(screen[prompt_row - 1], "earlier text") << "the shell's text stays";
  pane.Type("Ann");
  pane.Keys("Enter");
  ASSERT_TRUE(pane.WaitForRow(prompt_row + 2, "Hello [Ann]"));
  EXPECT_EQ(pane.Row(prompt_row + 1), "ENTER NAME: Ann");
  pane.ExpectModesRestored();
  EXPECT_EQ(pane.Status(), 0);
}

TEST_F(ConsoleTty, LinesWithoutAClearScrollIntoTheScrollback) {
  Pane pane(Name());
  StartDemo(pane, "lines 300");
  ASSERT_TRUE(pane.WaitFor([&] { return pane.Finished(); }));
  // "-S -" starts the capture at the beginning of the scrollback; the pane's 25 rows hold only the
  // tail of the 300 lines.
  std::istringstream history(pane.Tmux("capture-pane -p -S - -t main"));
  std::vector<std::string> lines;
  for (std::string row; std::getline(history, row);) {
    // Leaves out rows that are not the demo's, such as the shell's own.
    if (row.rfind("line ", 0) == 0) lines.push_back(row);
  }
  // An ASSERT, because the loop below indexes all 300 entries.
  ASSERT_EQ(lines.size(), 300u);
  for (int i = 0; i < 300; ++i) EXPECT_EQ(lines[i], "line " + std::to_string(i + 1));
  pane.ExpectModesRestored();
}

}  // namespace
