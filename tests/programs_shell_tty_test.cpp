// HULREP and PATCHSUM as a shell runs them on a real terminal (a tmux pane,
// tests/tmux_pane.hpp): redirected background jobs, no controlling terminal,
// a stopped job killed, the signal keys at the end of a run, small windows,
// non-ASCII names, text already on the cursor's row, where the shell's
// prompt lands after an interrupted or stopped run, jobs sent to the
// background and brought back, keys typed before the start, resizes,
// Alt+letter, and a terminal without cursor addressing.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/run_program.hpp"
#include "tests/tmux_pane.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::BuiltProgram;
using testing_support::EmulatorSignalNote;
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
const std::string kInputPrompt = "    Enter Input Data File Name and Extension....>> ";
const std::string kAreaSum = "              AREA SUM   =";

// Feeds the FIFO sites.dat with three sites and then years without end, so
// that HULREP's running display goes on until the run is stopped.
const std::string kEndlessYears =
    "{ printf '2000 0\\r\\n0 0\\r\\n0 2000\\r\\n\\r\\n'; yes \"$(printf '1990 1 1 1\\r')\"; } > sites.dat & ";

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

// The state letters (ps's STAT) of the processes of the process group `group`.
std::string GroupStates(pid_t group) {
  std::string states;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string stat = ReadFile(entry.path() / "stat");
    const auto close = stat.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    int parent = 0;
    int pgrp = 0;
    if (std::sscanf(stat.c_str() + close + 1, " %c %d %d", &state, &parent, &pgrp) != 3) continue;
    if (pgrp == group) states += state;
  }
  return states;
}

// Every process of the group has ended (zombies not yet reaped count as ended).
bool GroupEnded(pid_t group) { return GroupStates(group).find_first_not_of('Z') == std::string::npos; }

// Every process of the process group `group` is stopped (and there is one).
bool GroupStopped(pid_t group) {
  const std::string states = GroupStates(group);
  return !states.empty() && states.find_first_not_of('T') == std::string::npos;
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

// The first row that holds `text`, from 1; 0 when none.
int RowHolding(const Pane& pane, const std::string& text) {
  const auto screen = pane.Screen();
  for (std::size_t row = 0; row < screen.size(); ++row) {
    if (screen[row].find(text) != std::string::npos) return static_cast<int>(row) + 1;
  }
  return 0;
}


std::uintmax_t SizeOf(const fs::path& file) {
  std::error_code error;
  const auto size = fs::file_size(file, error);
  return error ? 0 : size;
}

// A fresh FIFO as `dir`/sites.dat, for kEndlessYears, and the unit's answer
// beside it.
void MakeSitesFifo(const fs::path& dir) {
  fs::remove(dir / "sites.dat");
  ASSERT_EQ(::mkfifo((dir / "sites.dat").c_str(), 0644), 0);
  std::ofstream(dir / "unit", std::ios::binary) << "m\r\n";
}

// `script` as a job of its own: a shell that first writes its process id
// (under job control, the job's process group) into the pane's "pid", for
// Pane::Pid. A script that ends in exec makes the shell's own child the
// program (a shell reports a job stopped once its child is).
std::string JobShell(const Pane& pane, const std::string& script) {
  return "sh -c " + Quote("echo $$ > " + pane.File("pid") + "; " + script);
}

// HULREP's endless running display, for JobShell in the directory of
// MakeSitesFifo.
const std::string kEndlessDisplay = kEndlessYears + "exec " + kHulrep + " sites.dat < unit";

bool DisplayShown(const Pane& pane) { return pane.Row(16).rfind(kAreaSum, 0) == 0; }

// Starts the endless display in `dir` as a job of a shell with job control
// and waits until it shows; returns the job's process group.
pid_t StartEndlessDisplay(const Pane& pane, const fs::path& dir) {
  MakeSitesFifo(dir);
  pane.Run(JobShell(pane, kEndlessDisplay), "set -m; clear; cd " + Quote(dir.string()) + "; ");
  EXPECT_TRUE(pane.WaitFor([&] { return DisplayShown(pane); }));
  return pane.Pid();
}

// The job has stopped, and the shell has gone on and told so: its report
// comes after all that the job wrote, so the pane has taken that in too (a
// capture started now holds nothing of the job's from before the stop).
bool JobStopped(const Pane& pane, pid_t group) {
  return GroupStopped(group) && pane.Finished() && RowHolding(pane, "Stopped") > 0;
}

// Ctrl-Z: true once the job has stopped and the shell has told so.
bool StopWithCtrlZ(const Pane& pane, pid_t group) {
  pane.Keys("C-z");
  return pane.WaitFor([&] { return JobStopped(pane, group); });
}

// The run goes on (in the background): its report grows.
bool ReportGrows(const Pane& pane, const fs::path& dir) {
  const auto size = SizeOf(dir / "HULREP.DAT");
  return pane.WaitFor([&] { return SizeOf(dir / "HULREP.DAT") > size + 8192; });
}

// Every cursor placement (ESC [ row ; column H) in `bytes` lies inside a
// window of `rows` by `columns`; false also when there is none.
bool PlacementsFit(const std::string& bytes, int rows, int columns) {
  int placements = 0;
  for (std::size_t at = bytes.find("\x1b["); at != std::string::npos; at = bytes.find("\x1b[", at + 1)) {
    int row = 0;
    int column = 0;
    char final_byte = 0;
    if (std::sscanf(bytes.c_str() + at, "\x1b[%d;%d%c", &row, &column, &final_byte) != 3 ||
        final_byte != 'H') {
      continue;
    }
    if (row > rows || column > columns) return false;
    ++placements;
  }
  return placements > 0;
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
  pane.Run(JobShell(pane, "trap : TERM; " + kHulrep + " sites.dat; echo $? > " + inner),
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

// Ctrl-C or Ctrl-\ at any moment of HULREP's running display (its site
// file an endless stream of years): the run ends by SIGINT or SIGQUIT with
// its report on a whole line, and the shell's prompt comes below the display.
TEST_F(ProgramsShellTty, TheShellsPromptComesBelowTheDisplay) {
  struct Case {
    std::string key;
    int signal_number;
    std::vector<std::chrono::milliseconds> delays;
  } const cases[] = {{"C-c", SIGINT, {0ms, 40ms, 130ms, 270ms, 500ms}},
                     {"C-\\\\", SIGQUIT, {0ms, 130ms, 500ms}}};
  int run = 0;
  for (const Case& c : cases) {
    for (const auto delay : c.delays) {
      SCOPED_TRACE(c.key + " after " + std::to_string(delay.count()) + " ms");
      // A pane of its own for each run: on a reused one the last run's
      // display stays on the screen until the shell gets to its clear, and
      // the key would come before this run's display.
      Pane pane(Name() + std::to_string(++run));
      const fs::path dir = RunDir(pane, {});
      MakeSitesFifo(dir);
      pane.Run(kEndlessYears + "printf 'm\\r\\n' | " + kHulrep + " sites.dat", "clear; " + Cd(dir), true);
      ASSERT_TRUE(pane.WaitFor([&] { return DisplayShown(pane); }));
      std::this_thread::sleep_for(delay);
      pane.Keys(c.key);
      pane.ExpectModesRestored();
      EXPECT_EQ(pane.Status(), 128 + c.signal_number);
      // The shell's next line: its prompt, or first its word for the signal
      // (dash writes "Quit"); under an emulator its own note may come first.
      ASSERT_TRUE(pane.WaitFor([&] {
        const int row = EmulatorSignalNote(pane.Row(17)) ? 18 : 17;
        const std::string next = pane.Row(row);
        return next == "$" || (next.rfind("Quit", 0) == 0 && pane.Row(row + 1) == "$");
      })) << pane.Row(16) << "|" << pane.Row(17);
      EXPECT_EQ(pane.Row(16).rfind(kAreaSum, 0), 0u) << pane.Row(16);
      const std::string report = ReadFile(dir / "HULREP.DAT");
      ASSERT_GE(report.size(), 2u);
      EXPECT_EQ(report.substr(report.size() - 2), "\r\n");
    }
  }
}

// Ctrl-Z in the running display: the shell's report of the stopped job
// comes below the display, not over it.
TEST_F(ProgramsShellTty, AStoppedDisplayLeavesTheShellBelowIt) {
  Pane pane(Name());
  const fs::path dir = RunDir(pane, {});
  const pid_t group = StartEndlessDisplay(pane, dir);
  ASSERT_TRUE(StopWithCtrlZ(pane, group));
  ASSERT_TRUE(pane.WaitFor([&] { return RowHolding(pane, "Stopped") > 0; }));
  EXPECT_GT(RowHolding(pane, "Stopped"), 16) << pane.Row(RowHolding(pane, "Stopped"));
  EXPECT_TRUE(DisplayShown(pane)) << pane.Row(16);
  ::kill(-group, SIGKILL);
}

// A job sent to the background (from the running display, or from a prompt)
// and a stopped job that is killed never draw on the terminal: the shell has
// it. Back in the foreground the prompt is drawn again and the run goes on.
TEST_F(ProgramsShellTty, ABackgroundJobDrawsNothing) {
  for (const bool kill_while_stopped : {false, true}) {
    SCOPED_TRACE(kill_while_stopped ? "killed while stopped" : "continued in the background");
    Pane pane(Name() + (kill_while_stopped ? "Killed" : "Continued"));
    const fs::path dir = RunDir(pane, {});
    const pid_t group = StartEndlessDisplay(pane, dir);
    ASSERT_TRUE(StopWithCtrlZ(pane, group));
    pane.StartCapture("background");
    if (!kill_while_stopped) {
      pane.Type("bg");
      pane.Keys("Enter");
      ASSERT_TRUE(ReportGrows(pane, dir));
    }
    // As bash's kill %1 does: SIGCONT after SIGTERM, for a job that is stopped.
    ASSERT_EQ(::kill(-group, SIGTERM), 0);
    ASSERT_EQ(::kill(-group, SIGCONT), 0);
    ASSERT_TRUE(pane.WaitFor([&] { return GroupEnded(group); }));
    ASSERT_TRUE(pane.WaitFor([&] {
      pane.Keys("Enter");  // the shell tells of the job's end at its next prompt
      std::this_thread::sleep_for(50ms);
      return RowHolding(pane, "Terminated") > 0;
    }));
    pane.StopCapture();
    const std::string captured = ReadFile(pane.File("background"));
    EXPECT_EQ(captured.find('\x1b'), std::string::npos) << captured;
    EXPECT_EQ(captured.find("AREA"), std::string::npos) << captured;
  }
  {
    Pane pane(Name() + "Prompt");
    const fs::path dir = RunDir(pane, {{"sites.dat", ReadFixture("hulrep/metres.sites")}});
    pane.Run(JobShell(pane, "exec " + kHulrep), "set -m; " + Cd(dir));
    ASSERT_TRUE(pane.WaitForRow(2, kInputPrompt.substr(0, 50)));
    pane.Type("sites");
    ASSERT_TRUE(pane.WaitForRow(2, kInputPrompt + "sites"));
    const pid_t group = pane.Pid();
    ASSERT_EQ(::kill(-group, SIGTSTP), 0);
    ASSERT_TRUE(pane.WaitFor([&] { return JobStopped(pane, group); }));
    pane.StartCapture("background");
    pane.Type("bg");
    pane.Keys("Enter");
    // In the background the key wait stops the job, as any reading of the
    // terminal there does; the shell tells so at its next prompt.
    ASSERT_TRUE(pane.WaitFor([&] {
      pane.Keys("Enter");
      std::this_thread::sleep_for(50ms);
      return RowHolding(pane, "tty input") > 0;
    }));
    pane.StopCapture();
    const std::string captured = ReadFile(pane.File("background"));
    EXPECT_EQ(captured.find('\x1b'), std::string::npos) << captured;
    const std::string resumed = pane.File("resumed");
    pane.Type("fg >/dev/null; echo $? > " + resumed + ".tmp; mv " + resumed + ".tmp " + resumed);
    pane.Keys("Enter");
    ASSERT_TRUE(pane.WaitForRow(2, kInputPrompt + "sites"));
    pane.Type(".dat\rout.rep\rm\r");
    ASSERT_TRUE(pane.WaitFor([&] { return fs::exists(resumed); }));
    EXPECT_EQ(std::atoi(ReadFile(resumed).c_str()), 0);
    EXPECT_EQ(ReadFile(dir / "out.rep"), ReadFixture("hulrep/metres.expected"));
  }
}

// bash's fg gives a running background job the terminal without SIGCONT:
// the display takes its own modes back at its next frame (no echo, no line
// editing) and goes on.
TEST_F(ProgramsShellTty, BroughtBackWithoutAContinueSignalTheDisplayTakesTheTerminal) {
  Pane pane(Name(), 80, 25, "bash --norc --noprofile");
  const fs::path dir = RunDir(pane, {});
  const pid_t group = StartEndlessDisplay(pane, dir);
  ASSERT_TRUE(StopWithCtrlZ(pane, group));
  pane.Type("bg");
  pane.Keys("Enter");
  ASSERT_TRUE(ReportGrows(pane, dir));
  pane.Type("fg");
  pane.Keys("Enter");
  ASSERT_TRUE(pane.WaitFor([&] {
    const std::string modes = pane.Modes();
    return modes.find("-icanon") != std::string::npos && modes.find("-echo ") != std::string::npos;
  })) << pane.Modes();
  ASSERT_TRUE(pane.WaitFor([&] { return DisplayShown(pane); }));
  pane.Keys("C-c");
  ASSERT_TRUE(pane.WaitFor([&] { return GroupEnded(group); }));
  const std::string report = ReadFile(dir / "HULREP.DAT");
  ASSERT_GE(report.size(), 2u);
  EXPECT_EQ(report.substr(report.size() - 2), "\r\n");
}

// A window resized while the job was stopped: the first frame after fg fits
// the new size, in the running display, at a prompt and in "Hit any key".
TEST_F(ProgramsShellTty, AResizeWhileStoppedIsSeenAtTheContinue) {
  struct Case {
    std::string label;
    std::string command;  // the job, for JobShell
    std::string shown;    // on the screen before the stop
    std::string after;    // in the small window once continued
  } const cases[] = {
      {"Display", kEndlessDisplay, kAreaSum, "DATE       ="},
      {"Prompt", "exec " + kHulrep, "Enter Input Data File Name", "Extension....>>"},
      {"HitAnyKey", "exec " + kDemo + " fatal", kHitAnyKey, kHitAnyKey.substr(0, 40)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Pane pane(Name() + c.label);
    const fs::path dir = RunDir(pane, {});
    MakeSitesFifo(dir);
    pane.Run(JobShell(pane, c.command), "set -m; clear; " + Cd(dir));
    if (c.label == "HitAnyKey") {
      ASSERT_TRUE(pane.WaitForText(">>"));
      pane.Type("1");
      pane.Keys("Enter");
    }
    ASSERT_TRUE(pane.WaitForText(c.shown));
    const pid_t group = pane.Pid();
    ASSERT_EQ(::kill(-group, SIGTSTP), 0);
    ASSERT_TRUE(pane.WaitFor([&] { return JobStopped(pane, group); }));
    pane.Resize(40, 10);
    ASSERT_TRUE(pane.WaitFor([&] { return pane.Flag("#{pane_width}x#{pane_height}") == "40x10"; }));
    pane.StartCapture("continued");
    pane.Type("fg");
    pane.Keys("Enter");
    // The small window may still show c.after from before the stop: the
    // capture holds it once the program has drawn again.
    const auto drawn_again = [&] {
      return ReadFile(pane.File("continued")).find(c.after) != std::string::npos;
    };
    ASSERT_TRUE(pane.WaitFor(drawn_again)) << ReadFile(pane.File("continued"));
    ASSERT_TRUE(pane.WaitForText(c.after));
    pane.StopCapture();
    const std::string captured = ReadFile(pane.File("continued"));
    EXPECT_TRUE(PlacementsFit(captured, 10, 40)) << captured;
    ::kill(-group, SIGKILL);
  }
}

// Keys typed while the shell still had the terminal (its modes turn Enter
// into a line feed) end the replies as Enter does.
TEST_F(ProgramsShellTty, RepliesTypedBeforeTheStartAreTaken) {
  struct Case {
    std::string program;
    std::string sites;
    std::string typed;
    std::string report;
    std::string expected;
  } const cases[] = {
      {kHulrep, ReadFixture("hulrep/metres.sites"), "sites.dat\ro2.txt\rm\r", "o2.txt",
       "hulrep/metres.expected"},
      {kPatchsum, ReadFixture("patchsum/worked.sites"), "sites.dat\r", "PATCHSUM.DAT",
       "patchsum/worked.expected"},
  };
  for (const Case& c : cases) {
    Pane pane(Name() + (c.program == kHulrep ? "Hulrep" : "Patchsum"));
    const fs::path dir = RunDir(pane, {{"sites.dat", c.sites}});
    const std::string gate = pane.File("go");
    pane.Run("while [ ! -e " + gate + " ]; do sleep 0.05; done; " + c.program, "clear; " + Cd(dir));
    // Typed once the shell is past its clear (which would wipe their echo)
    // and waits at the gate.
    ASSERT_TRUE(pane.WaitFor([&] { return !ReadFile(pane.File("before")).empty(); }));
    pane.Type(c.typed);
    // The shell's terminal echoes the keys: they are queued.
    std::string last_reply = c.typed.substr(0, c.typed.size() - 1);
    last_reply = last_reply.substr(last_reply.rfind('\r') + 1);
    ASSERT_TRUE(pane.WaitFor([&] { return RowStarting(pane, last_reply) > 0; }));
    std::ofstream(gate) << "";
    ExpectNormalEnd(pane, dir / c.report, c.expected);
  }
}

// PATCHSUM's prompt with a reply half typed, on a terminal that rewraps its
// lines when it narrows (and again when it widens): still one prompt.
TEST_F(ProgramsShellTty, ARewrappedPromptIsDrawnOnce) {
  Pane pane(Name());
  const fs::path dir = RunDir(pane, {{"sites.dat", ReadFixture("patchsum/worked.sites")}});
  pane.Run(kPatchsum, "clear; " + Cd(dir));
  ASSERT_TRUE(pane.WaitForText("ENTER DATA"));
  const std::string typed = "abcdefghijklmnopqrstuvwxyz0123";
  pane.Type(typed);
  ASSERT_TRUE(pane.WaitForText(kAskName + typed));
  // The terminal may push lines into its history as it rewraps: count there too.
  const std::string whole = "capture-pane -p -J -S - -t main";
  auto prompts = [&] {
    std::istringstream lines(pane.Tmux(whole));
    int count = 0;
    for (std::string line; std::getline(lines, line);) count += line.find("ENTER DATA") != std::string::npos;
    return count;
  };
  std::string more = typed;
  for (const int columns : {40, 80}) {
    pane.Resize(columns, 25);
    // A key typed after the resize shows that the program has seen it.
    more += "4";
    pane.Type("4");
    ASSERT_TRUE(pane.WaitFor([&] { return pane.Tmux(whole).find(more) != std::string::npos; }))
        << pane.Tmux(whole);
    EXPECT_EQ(prompts(), 1) << columns << " columns:\n" << pane.Tmux(whole);
  }
  pane.Keys("C-u");
  pane.Type("sites.dat");
  pane.Keys("Enter");
  ExpectNormalEnd(pane, dir / "PATCHSUM.DAT", "patchsum/worked.expected");
}

// Alt+b arrives as ESC b in one read: a key without a meaning here (the
// bell), not Esc (which would erase the reply) followed by a b.
TEST_F(ProgramsShellTty, AltLetterLeavesTheReply) {
  Pane pane(Name());
  pane.Run(kDemo + " screen");
  ASSERT_TRUE(pane.WaitForRow(2, "    First >>"));
  pane.Type("abc");
  ASSERT_TRUE(pane.WaitForRow(2, "    First >> abc"));
  pane.Keys("M-b");
  ASSERT_TRUE(pane.WaitFor([&] { return pane.Flag("#{window_bell_flag}") == "1"; }));
  pane.Type("d");
  pane.Keys("Enter");
  ASSERT_TRUE(pane.WaitForRow(5, "    You typed [abcd]")) << pane.Row(2);
  pane.Type("m");
  pane.Keys("Enter");
  pane.ExpectModesRestored();
  EXPECT_EQ(pane.Status(), 0);
}

// TERM=dumb: no question to the terminal and no cursor addressing; the
// dialogue and the display come as plain lines.
TEST_F(ProgramsShellTty, ADumbTerminalGetsPlainLines) {
  struct Case {
    std::string program;
    std::string sites;
    std::string prompt;
    std::string typed;
    std::string report;
    std::string expected;
    std::string last_line;  // the display's, or the dialogue's
  } const cases[] = {
      {kHulrep, ReadFixture("hulrep/metres.sites"), "Enter Input Data File Name", "sites.dat\rout.rep\rm\r",
       "out.rep", "hulrep/metres.expected", "              AREA SUM   =    400.73        No. of Fires    7"},
      {kPatchsum, ReadFixture("patchsum/worked.sites"), "ENTER DATA FILE NAME", "sites.dat\r",
       "PATCHSUM.DAT", "patchsum/worked.expected", kAskName + "sites.dat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    Pane pane(Name() + (c.program == kHulrep ? "Hulrep" : "Patchsum"));
    const fs::path dir = RunDir(pane, {{"sites.dat", c.sites}});
    pane.StartCapture("plain");
    pane.Run("TERM=dumb " + c.program, Cd(dir));
    ASSERT_TRUE(pane.WaitForText(c.prompt));
    pane.Type(c.typed);
    ExpectNormalEnd(pane, dir / c.report, c.expected);
    ASSERT_TRUE(pane.WaitForText(c.last_line));
    pane.StopCapture();
    const std::string captured = ReadFile(pane.File("plain"));
    EXPECT_EQ(captured.find('\x1b'), std::string::npos) << captured;
  }
}

}  // namespace
