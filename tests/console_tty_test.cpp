// The console on a real terminal: tests/tools/console_demo runs in a detached
// tmux pane of 80 by 25 under a plain shell; the test types keys with
// send-keys and reads the screen with capture-pane. Every wait polls with a
// deadline. The terminal's modes (stty -g inside the pane) must be the same
// after a run as before it, however the run ends.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string Quote(std::string_view text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string Output(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    ::pclose(pipe);
  }
  return out;
}

bool TmuxInstalled() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A tmux server of its own with one 80 by 25 pane running sh.
class Pane {
 public:
  explicit Pane(const std::string& name)
      : socket_("console-tty-" + std::to_string(::getpid()) + "-" + name),
        dir_(fs::temp_directory_path() / socket_) {
    fs::create_directories(dir_);
    Tmux("-f /dev/null new-session -d -x 80 -y 25 -s main " +
         Quote("env PS1='$ ' ENV= sh"));
    Tmux("set-option -g status off");
  }
  ~Pane() {
    Tmux("kill-server");
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  std::string Tmux(const std::string& arguments) const {
    return Output("tmux -L " + socket_ + " " + arguments + " 2>/dev/null");
  }
  void Type(std::string_view text) const { Tmux("send-keys -t main -l " + Quote(text)); }
  void Keys(const std::string& names) const { Tmux("send-keys -t main " + names); }

  std::vector<std::string> Screen() const {
    std::vector<std::string> rows;
    std::istringstream text(Tmux("capture-pane -p -t main"));
    for (std::string row; std::getline(text, row);) rows.push_back(row);
    rows.resize(25);
    return rows;
  }
  std::string Row(int row) const { return Screen()[row - 1]; }  // rows from 1
  std::string Flag(const std::string& format) const {
    std::string value = Tmux("display-message -p -t main " + Quote(format));
    while (!value.empty() && value.back() == '\n') value.pop_back();
    return value;
  }

  // Polls until the condition holds or 10 seconds pass.
  bool WaitFor(const std::function<bool()>& condition) const {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
      if (condition()) return true;
      std::this_thread::sleep_for(20ms);
    }
    return condition();
  }
  bool WaitForRow(int row, const std::string& text) const {
    return WaitFor([&] { return Row(row) == text; });
  }
  bool WaitForText(const std::string& text) const {
    return WaitFor([&] {
      for (const auto& row : Screen()) {
        if (row.find(text) != std::string::npos) return true;
      }
      return false;
    });
  }

  // Runs the demo from the shell, between two snapshots of the terminal's
  // modes; the shell writes the exit status into a file afterwards. With
  // `own_interrupt` the commands run in a subshell that survives Ctrl-C (an
  // interactive shell drops the rest of its command line on one).
  void Start(const std::string& arguments, const std::string& before_shell = "",
             bool own_interrupt = false) const {
    const std::string demo = std::string(SITEHULL_BINARY_DIR) + "/tests/console_demo";
    std::string commands = before_shell + "stty -g > " + File("before") + "; " + demo + " " +
                           arguments + " " + File("pid") + "; echo $? > " + File("status.tmp") +
                           "; stty -g > " + File("after") + "; mv " + File("status.tmp") + " " +
                           File("status");
    if (own_interrupt) commands = "(trap : INT; " + commands + ")";
    Type(commands);
    Keys("Enter");
  }
  std::string File(const std::string& name) const { return (dir_ / name).string(); }
  bool Finished() const { return fs::exists(File("status")); }
  int Status() const { return std::atoi(ReadFile(File("status")).c_str()); }
  pid_t DemoPid() const {
    WaitFor([&] { return !ReadFile(File("pid")).empty(); });
    return static_cast<pid_t>(std::atoi(ReadFile(File("pid")).c_str()));
  }
  // Sends a key until the run has ended (the first ones may come during the
  // pause before "Hit any key" waits, and are discarded).
  bool PressKeyUntilFinished() const {
    return WaitFor([&] {
      if (!Finished()) Keys("x");
      std::this_thread::sleep_for(100ms);
      return Finished();
    });
  }
  void ExpectModesRestored() const {
    ASSERT_TRUE(WaitFor([&] { return Finished(); }));
    const std::string before = ReadFile(File("before"));
    EXPECT_FALSE(before.empty());
    EXPECT_EQ(ReadFile(File("after")), before);
  }

 private:
  std::string socket_;
  fs::path dir_;
};

class ConsoleTty : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
  }
  static std::string Name() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }
};

TEST_F(ConsoleTty, DialogueEditsRepliesAndRedoesARefusedOne) {
  Pane pane(Name());
  pane.Start("screen");
  ASSERT_TRUE(pane.WaitForRow(2, "    First >>"));
  EXPECT_EQ(pane.Row(1), "") << "the screen was cleared";

  // Editing keys as the terminal sends them: Left, Ins, End.
  pane.Type("helo");
  pane.Keys("Left");
  pane.Keys("IC");
  pane.Type("l");
  pane.Keys("End");
  EXPECT_EQ(pane.Flag("#{window_bell_flag}"), "0");
  pane.Keys("Up");  // no use in a reply: the bell
  ASSERT_TRUE(pane.WaitFor([&] { return pane.Flag("#{window_bell_flag}") == "1"; }));
  ASSERT_TRUE(pane.WaitForRow(2, "    First >> hello"));
  pane.Keys("Enter");
  ASSERT_TRUE(pane.WaitForRow(5, "    You typed [hello]"));

  ASSERT_TRUE(pane.WaitForRow(9, "              Enter 'F' or 'M' >>>"));
  pane.Type("F,M");
  pane.Keys("Enter");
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

TEST_F(ConsoleTty, CtrlCWritesBreakAndWaitsForAKey) {
  Pane pane(Name());
  pane.Start("screen");
  ASSERT_TRUE(pane.WaitForRow(2, "    First >>"));
  pane.Type("ab");
  pane.Keys("Left");
  pane.Keys("C-c");
  // "*Break*" at the cursor, which stood on the b.
  ASSERT_TRUE(pane.WaitForRow(2, "    First >> a*Break*"));
  ASSERT_TRUE(pane.WaitForRow(3, "Hit any key to return to system"));
  EXPECT_FALSE(pane.Finished());
  ASSERT_TRUE(pane.PressKeyUntilFinished());
  pane.ExpectModesRestored();
  EXPECT_EQ(pane.Status(), 130);
}

TEST_F(ConsoleTty, FatalErrorReportOnTheScreen) {
  Pane pane(Name());
  pane.Start("fatal");
  ASSERT_TRUE(pane.WaitForRow(1, "Number >>"));
  pane.Type("12");
  pane.Keys("Enter");
  ASSERT_TRUE(pane.WaitForText("Hit any key to return to system"));
  const auto screen = pane.Screen();
  EXPECT_EQ(screen[0], "Number >> 12");
  EXPECT_EQ(screen[1], "");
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
  pane.Start("screen");
  ASSERT_TRUE(pane.WaitForRow(2, "    First >>"));
  pane.Type("half");
  ASSERT_TRUE(pane.WaitForRow(2, "    First >> half"));
  ASSERT_EQ(::kill(pane.DemoPid(), SIGTERM), 0);
  pane.ExpectModesRestored();
  EXPECT_EQ(pane.Status(), 128 + SIGTERM);
}

TEST_F(ConsoleTty, CtrlCDuringWorkIsTheInterruptSignal) {
  Pane pane(Name());
  pane.Start("redraw 2000000000", "", true);
  ASSERT_TRUE(pane.WaitFor([&] { return pane.Row(14).rfind("              RECORD", 0) == 0; }));
  pane.Keys("C-c");
  pane.ExpectModesRestored();
  EXPECT_EQ(pane.Status(), 128 + SIGINT);
}

TEST_F(ConsoleTty, StopGivesTheTerminalBackAndContinueRepaints) {
  Pane pane(Name());
  pane.Start("screen", "set -m; ");
  ASSERT_TRUE(pane.WaitForRow(2, "    First >>"));
  pane.Type("ab");
  ASSERT_TRUE(pane.WaitForRow(2, "    First >> ab"));
  ASSERT_EQ(::kill(pane.DemoPid(), SIGTSTP), 0);
  // Stopped: the shell goes on with its command line, with its own modes.
  pane.ExpectModesRestored();
  EXPECT_EQ(pane.Status(), 128 + SIGTSTP);
  ASSERT_TRUE(pane.WaitForText("Stopped"));

  // Continued: the screen is drawn again, the reply goes on where it was.
  const std::string resumed = pane.File("resumed");
  pane.Type("clear; fg >/dev/null; echo $? > " + resumed + ".tmp; stty -g > " +
            pane.File("after") + "; mv " + resumed + ".tmp " + resumed);
  pane.Keys("Enter");
  ASSERT_TRUE(pane.WaitForRow(2, "    First >> ab"));
  pane.Type("c");
  pane.Keys("Enter");
  ASSERT_TRUE(pane.WaitForRow(5, "    You typed [abc]"));
  ASSERT_TRUE(pane.WaitForRow(9, "              Enter 'F' or 'M' >>>"));
  pane.Type("f");
  pane.Keys("Enter");
  ASSERT_TRUE(pane.WaitFor([&] { return fs::exists(resumed); }));
  EXPECT_EQ(std::atoi(ReadFile(resumed).c_str()), 0);
  EXPECT_EQ(ReadFile(pane.File("after")), ReadFile(pane.File("before")));
}

TEST_F(ConsoleTty, WithoutAClearPromptsGoWhereTheCursorStands) {
  Pane pane(Name());
  pane.Start("inline", "echo earlier text; ");
  ASSERT_TRUE(pane.WaitForText("ENTER NAME:"));
  auto screen = pane.Screen();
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
  pane.Start("lines 300");
  ASSERT_TRUE(pane.WaitFor([&] { return pane.Finished(); }));
  std::istringstream history(pane.Tmux("capture-pane -p -S - -t main"));
  std::vector<std::string> lines;
  for (std::string row; std::getline(history, row);) {
    if (row.rfind("line ", 0) == 0) lines.push_back(row);
  }
  ASSERT_EQ(lines.size(), 300u);
  for (int i = 0; i < 300; ++i) EXPECT_EQ(lines[i], "line " + std::to_string(i + 1));
  pane.ExpectModesRestored();
}

}  // namespace
