// HULREP and PATCHSUM as a shell runs them on a real terminal (a tmux pane,
// tests/tmux_pane.hpp): redirected background jobs, no controlling terminal,
// a stopped job killed, the signal keys at the end of a run, small windows,
// non-ASCII names, text already on the cursor's row, and where the shell's
// prompt lands after an interrupted run.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/run_program.hpp"
#include "tests/tmux_pane.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::BuiltProgram;
using testing_support::Pane;
using testing_support::ProgramCommand;
using testing_support::Quote;
using testing_support::ReadFile;
using testing_support::ReadFixture;

// Each program as the start of a shell command.
const std::string kHulrep = ProgramCommand(BuiltProgram("hulrep/hulrep"));
const std::string kPatchsum = ProgramCommand(BuiltProgram("patchsum/patchsum"));
const std::string kDemo = ProgramCommand(BuiltProgram("tests/console_demo"));

const std::string kUnitPrompt = "              Enter 'F' or 'M' >>>";
const std::string kAskName = "ENTER DATA FILE NAME AND EXTENSION:     ";
const std::string kNotFound = "FILE NOT FOUND.. FILENAME:  ";
const std::string kHitAnyKey = "Hit any key to return to system";

class ProgramsShellTty : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing_support::TmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
  }
  static std::string Name() {
    return ::testing::UnitTest::GetInstance()->current_test_info()->name();
  }
  // A scratch directory inside the pane's, holding `files`.
  static fs::path RunDir(const Pane& pane, const std::vector<std::pair<std::string, std::string>>& files) {
    const fs::path dir = pane.File("run");
    fs::create_directories(dir);
    for (const auto& [name, bytes] : files) std::ofstream(dir / name, std::ios::binary) << bytes;
    return dir;
  }
  static std::string Cd(const fs::path& dir) { return "cd " + Quote(dir.string()) + "; "; }
};

// Every process of the process group `group` is stopped (and there is one).
bool GroupStopped(pid_t group) {
  int members = 0;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string stat = ReadFile(entry.path() / "stat");
    const auto close = stat.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    int parent = 0;
    int pgrp = 0;
    if (std::sscanf(stat.c_str() + close + 1, " %c %d %d", &state, &parent, &pgrp) != 3) continue;
    if (pgrp != group) continue;
    if (state != 'T') return false;
    ++members;
  }
  return members > 0;
}

// The run ended normally, gave the terminal its modes back and left the
// report that the fixture `expected` holds.
void ExpectNormalEnd(const Pane& pane, const fs::path& report, const std::string& expected) {
  pane.ExpectModesRestored();
  EXPECT_EQ(pane.Status(), 0);
  EXPECT_EQ(ReadFile(report), ReadFixture(expected));
}

// The first row whose text starts with `prefix`, from 1; 0 when none.
int RowStarting(const Pane& pane, const std::string& prefix) {
  const auto screen = pane.Screen();
  for (std::size_t row = 0; row < screen.size(); ++row) {
    if (screen[row].rfind(prefix, 0) == 0) return static_cast<int>(row) + 1;
  }
  return 0;
}

// With both standard streams redirected, a background job of a shell with
// job control runs to its end: no terminal is opened, drawn on or changed.
TEST_F(ProgramsShellTty, RedirectedBackgroundJobsRunToTheirEnd) {
  struct Case {
    std::string command;
    std::string sites;
    std::string report;
    std::string expected;
  } const cases[] = {
      {"printf 'sites.dat\\r\\n' | " + kPatchsum + " > out", ReadFixture("patchsum/worked.sites"),
       "PATCHSUM.DAT", ReadFixture("patchsum/worked.expected")},
      {"printf 'f\\r\\n' | " + kHulrep + " sites.dat > out", ReadFixture("hulrep/tiny_feet.sites"),
       "HULREP.DAT", ReadFixture("hulrep/tiny_feet.expected")},
  };
  for (const Case& c : cases) {
    Pane pane(Name());
    const fs::path dir = RunDir(pane, {{"sites.dat", c.sites}});
    pane.Run(c.command + " & wait $!", "set -m; clear; " + Cd(dir));
    ASSERT_TRUE(pane.WaitFor([&] { return pane.Finished(); })) << c.command;
    EXPECT_EQ(pane.Status(), 0) << c.command;
    EXPECT_EQ(ReadFile(dir / c.report), c.expected) << c.command;
    EXPECT_EQ(ReadFile(dir / "out"), "") << c.command;
    pane.ExpectModesRestored();
    for (const auto& row : pane.Screen()) {
      EXPECT_EQ(row.find("Enter"), std::string::npos) << "nothing is drawn: " << row;
      EXPECT_EQ(row.find("Stopped"), std::string::npos) << row;
    }
  }
}

// Without a controlling terminal, the terminal that the standard streams
// are is the console: the prompt is drawn, keys are read one by one.
TEST_F(ProgramsShellTty, WithoutAControllingTerminalTheStandardStreamsAreTheConsole) {
  Pane pane(Name());
  const fs::path dir = RunDir(pane, {{"sites.dat", ReadFixture("hulrep/metres.sites")}});
  pane.Run("setsid -w " + kHulrep + " sites.dat", Cd(dir));
  ASSERT_TRUE(pane.WaitForRow(9, kUnitPrompt)) << pane.Row(9);
  pane.Type("m");
  ASSERT_TRUE(pane.WaitForRow(9, kUnitPrompt + " m")) << "typed keys are shown, without echo";
  pane.Keys("Enter");
  ExpectNormalEnd(pane, dir / "HULREP.DAT", "hulrep/metres.expected");
}

// A stopped job that gets SIGTERM (and SIGCONT, as a shell's kill sends to
// a stopped job) ends by it at once, though it is in the background then,
// and leaves the shell's modes alone.
TEST_F(ProgramsShellTty, AStoppedProgramThatIsKilledEnds) {
  Pane pane(Name());
  const fs::path dir = RunDir(pane, {{"sites.dat", ReadFixture("hulrep/metres.sites")}});
  const std::string inner = pane.File("inner");
  // The job: a shell that reports how its child ended.
  pane.Run("sh -c " + Quote("echo $$ > " + pane.File("pid") + "; trap : TERM; " + kHulrep +
                            " sites.dat; echo $? > " + inner),
           "set -m; " + Cd(dir));
  ASSERT_TRUE(pane.WaitForRow(9, kUnitPrompt));
  const pid_t group = pane.Pid();
  ASSERT_EQ(::kill(-group, SIGTSTP), 0);
  ASSERT_TRUE(pane.WaitForText("Stopped"));
  // The shell reports the job stopped as soon as its own process stops, which
  // can be before the program has handled the signal: once every process of
  // the job has stopped, the terminal has the shell's modes again.
  ASSERT_TRUE(pane.WaitFor([&] { return GroupStopped(group); }));
  const std::string stopped = pane.File("stopped");
  pane.Type("stty -g > " + stopped + ".tmp; mv " + stopped + ".tmp " + stopped);
  pane.Keys("Enter");
  ASSERT_TRUE(pane.WaitFor([&] { return fs::exists(stopped); }));
  EXPECT_EQ(ReadFile(stopped), ReadFile(pane.File("before")));

  ASSERT_EQ(::kill(-group, SIGTERM), 0);
  ASSERT_EQ(::kill(-group, SIGCONT), 0);
  ASSERT_TRUE(pane.WaitFor([&] { return fs::exists(inner); })) << "the killed job ended";
  EXPECT_EQ(std::atoi(ReadFile(inner).c_str()), 128 + SIGTERM);
  const std::string later = pane.File("later");
  pane.Type("stty -g > " + later + ".tmp; mv " + later + ".tmp " + later);
  pane.Keys("Enter");
  ASSERT_TRUE(pane.WaitFor([&] { return fs::exists(later); }));
  EXPECT_EQ(ReadFile(later), ReadFile(pane.File("before")));
}

// From the fatal report's message (or "*Break*") to the end, Ctrl-C,
// Ctrl-backslash and Ctrl-Z are keys: discarded in the pause, or the key that ends the
// wait; the run ends with its own status and its last line end.
TEST_F(ProgramsShellTty, SignalKeysAtTheEndOfARunAreKeys) {
  struct Case {
    std::string demo;
    std::string typed;
    std::string key;  // ends the dialogue: Enter for the report, Ctrl-C for a break
    int status;
  } const cases[] = {{"fatal", "12", "Enter", 1}, {"screen", "ab", "C-c", 130}};
  for (const Case& c : cases) {
    Pane pane(Name() + c.demo);
    pane.Run(kDemo + " " + c.demo, "", true);
    ASSERT_TRUE(pane.WaitForText(">>"));
    pane.Type(c.typed);
    pane.Keys(c.key);
    ASSERT_TRUE(pane.WaitForText(kHitAnyKey));
    // The signal keys, from the pause on, until the run has ended.
    const char* const keys[] = {"C-c", "C-\\\\", "C-z"};
    int sent = 0;
    ASSERT_TRUE(pane.WaitFor([&] {
      if (!pane.Finished()) pane.Keys(keys[sent++ % 3]);
      std::this_thread::sleep_for(50ms);
      return pane.Finished();
    }));
    pane.ExpectModesRestored();
    EXPECT_EQ(pane.Status(), c.status) << c.demo;
    const int row = RowStarting(pane, kHitAnyKey);
    ASSERT_GT(row, 0);
    EXPECT_EQ(pane.Row(row), kHitAnyKey) << "the line end after the key";
    EXPECT_EQ(pane.Row(row + 1), "$");
  }
}

// A window of 60 by 20 shows the part of the screen that holds the cursor:
// PATCHSUM's line mode wraps a long reply as the terminal wraps text, and
// HULREP's prompts below row 20 come into view with what is typed.
TEST_F(ProgramsShellTty, ASmallWindowShowsTheCursorAndTheReply) {
  const std::string reply = "./aaaaaaaa/bbbbbbbb/cccccccc/dddddddd/eeeeeeee/ffffffff/gg.dat";
  ASSERT_EQ(reply.size(), 62u);
  {
    Pane pane(Name() + "Line", 60, 20);
    const fs::path dir = RunDir(pane, {{"sites.dat", ReadFixture("patchsum/worked.sites")}});
    pane.Run(kPatchsum, "clear; " + Cd(dir));
    ASSERT_TRUE(pane.WaitForText("ENTER DATA"));
    pane.Type(reply);
    // The model's row holds the prompt and the reply's first 40 characters,
    // the next one the rest; the terminal wraps the first at 60 columns.
    auto shown = [&] {
      const auto lines = pane.JoinedLines();
      for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i] == kAskName + reply.substr(0, 40) && lines[i + 1] == reply.substr(40)) {
          return true;
        }
      }
      return false;
    };
    ASSERT_TRUE(pane.WaitFor(shown)) << pane.Tmux("capture-pane -p -J -t main");
    pane.Keys("Enter");
    ASSERT_TRUE(pane.WaitForText("FILE NOT FOUND"));
    pane.Type("sites.dat");
    pane.Keys("Enter");
    ExpectNormalEnd(pane, dir / "PATCHSUM.DAT", "patchsum/worked.expected");
  }
  {
    Pane pane(Name() + "Screen", 60, 20);
    const fs::path dir = RunDir(pane, {{"sites.dat", ReadFixture("hulrep/metres.sites")}});
    pane.Run(kHulrep, Cd(dir));
    ASSERT_TRUE(pane.WaitForText("Enter Input Data File Name"));
    // Two names, then 16 missing files: the prompt goes down to row 21.
    std::string typed = "none.dat\rout.rep\r";
    for (int i = 0; i < 16; ++i) typed += "gone.dat\r";
    pane.Type(typed);
    ASSERT_TRUE(pane.WaitFor([&] { return pane.Row(20) == kNotFound.substr(0, 26); }))
        << "the cursor's row, at the window's foot: [" << pane.Row(20) << "]";
    EXPECT_EQ(pane.Row(19), kNotFound + "gone.dat");
    // Typed past column 60: the window shows columns 15 to 74, where the
    // cursor stands after the 73rd.
    const std::string long_row = kNotFound + reply.substr(0, 45);
    pane.Type(reply.substr(0, 45));
    ASSERT_TRUE(pane.WaitForRow(20, long_row.substr(14))) << pane.Row(20);
    EXPECT_EQ(pane.Row(19), (kNotFound + "gone.dat").substr(14));
    EXPECT_EQ(pane.Flag("#{cursor_x},#{cursor_y}"), "59,19");
    pane.Keys("C-u");
    pane.Type("sites.dat");
    pane.Keys("Enter");
    ASSERT_TRUE(pane.WaitForText("Enter 'F' or 'M' >>>")) << "back up to row 9";
    // The window grown to 80 by 25: the whole screen again, from its corner.
    pane.Tmux("resize-window -t main -x 80 -y 25");
    ASSERT_TRUE(pane.WaitForRow(2, "    Enter Input Data File Name and Extension....>> none.dat"));
    EXPECT_EQ(pane.Row(9).substr(14, 20), "Enter 'F' or 'M' >>>");
    EXPECT_EQ(pane.Row(21), kNotFound + "sites.dat");
    pane.Type("m");
    pane.Keys("Enter");
    ExpectNormalEnd(pane, dir / "out.rep", "hulrep/metres.expected");
  }
}

// A name typed with a non-ASCII letter reaches the file system in UTF-8, as
// the same name does from the command line, and the screen shows it as typed.
TEST_F(ProgramsShellTty, TypedNonAsciiNamesAreUtf8) {
  {
    Pane pane(Name() + "Output");
    const fs::path dir = RunDir(pane, {{"sites.dat", ReadFixture("hulrep/metres.sites")}});
    pane.Run(kHulrep, Cd(dir));
    ASSERT_TRUE(pane.WaitForText("Enter Input Data File Name"));
    pane.Type("sites.dat\rcaf\u00e9.rep\rm\r");
    ExpectNormalEnd(pane, dir / "caf\u00e9.rep", "hulrep/metres.expected");
    EXPECT_EQ(pane.Row(4), "    Enter Output Data File Name with Extension..>> caf\u00e9.rep");
  }
  {
    Pane pane(Name() + "Input");
    const fs::path dir = RunDir(pane, {{"caf\u00e9.dat", ReadFixture("patchsum/worked.sites")}});
    pane.Run(kPatchsum, "clear; " + Cd(dir));
    ASSERT_TRUE(pane.WaitForText("ENTER DATA"));
    pane.Type("caf\u00e9.dat");
    ASSERT_TRUE(pane.WaitForText(kAskName + "caf\u00e9.dat"));
    pane.Keys("Enter");
    ExpectNormalEnd(pane, dir / "PATCHSUM.DAT", "patchsum/worked.expected");
  }
}

// PATCHSUM's first prompt goes on after the text that already stands on the
// cursor's row.
TEST_F(ProgramsShellTty, TextBeforeTheCursorStays) {
  Pane pane(Name());
  const fs::path dir = RunDir(pane, {{"sites.dat", ReadFixture("patchsum/worked.sites")}});
  pane.Run("printf xyz; " + kPatchsum, "clear; " + Cd(dir));
  ASSERT_TRUE(pane.WaitForText("xyz" + kAskName.substr(0, 35)));
  pane.Type("sites.dat");
  pane.Keys("Enter");
  pane.ExpectModesRestored();
  EXPECT_EQ(pane.Status(), 0);
  const int row = RowStarting(pane, "xyz");
  ASSERT_GT(row, 0);
  EXPECT_EQ(pane.Row(row), "xyz" + kAskName + "sites.dat");
  EXPECT_EQ(pane.Row(row + 1), "$");
  EXPECT_EQ(ReadFile(dir / "PATCHSUM.DAT"), ReadFixture("patchsum/worked.expected"));
}

// Ctrl-C at any moment of HULREP's running display (its site file an endless
// stream of years): the run ends by SIGINT with its report on a whole line,
// and the shell's prompt comes below the display.
TEST_F(ProgramsShellTty, TheShellsPromptComesBelowTheDisplay) {
  Pane pane(Name());
  const fs::path dir = RunDir(pane, {});
  const std::string fifo = (dir / "sites.dat").string();
  const std::string writer = "{ printf '2000 0\\r\\n0 0\\r\\n0 2000\\r\\n\\r\\n'; yes \"$(printf '1990 1 1 1\\r')\"; } > sites.dat & ";
  for (const auto delay : {0ms, 40ms, 130ms, 270ms, 500ms}) {
    SCOPED_TRACE(delay.count());
    fs::remove(pane.File("status"));
    fs::remove(fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    pane.Run(writer + "printf 'm\\r\\n' | " + kHulrep + " sites.dat", "clear; " + Cd(dir), true);
    ASSERT_TRUE(pane.WaitFor([&] { return pane.Row(16).rfind("              AREA SUM   =", 0) == 0; }));
    std::this_thread::sleep_for(delay);
    pane.Keys("C-c");
    pane.ExpectModesRestored();
    EXPECT_EQ(pane.Status(), 128 + SIGINT);
    ASSERT_TRUE(pane.WaitForRow(17, "$"));
    EXPECT_EQ(pane.Row(16).rfind("              AREA SUM   =", 0), 0u) << pane.Row(16);
    const std::string report = ReadFile(dir / "HULREP.DAT");
    ASSERT_GE(report.size(), 2u);
    EXPECT_EQ(report.substr(report.size() - 2), "\r\n");
  }
}

}  // namespace
