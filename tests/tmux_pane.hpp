#pragma once
// A real terminal for end-to-end tests: a tmux server of its own with one
// detached pane (80 by 25 unless asked otherwise) running a plain shell (sh,
// or another one named). Tests type keys with send-keys and read the screen
// with capture-pane, whose rows come with their trailing blanks trimmed; a
// capture (pipe-pane) keeps every byte that reaches the pane. Every wait
// polls with a deadline.
//
// A command started with Run is framed by two snapshots of the terminal's
// modes (stty -g inside the pane) and the shell writes its exit status into a
// file afterwards, so a test can tell that the run ended, how, and that the
// terminal got its modes back.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/run_program.hpp"

namespace testing_support {

// `text` as one word for sh, in single quotes.
inline std::string Quote(std::string_view text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// What `command` writes on its standard output (sh -c, through popen).
inline std::string Output(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    ::pclose(pipe);
  }
  return out;
}

// A program as the start of a command line for sh (a built one through the
// emulator in a cross build).
inline std::string ProgramCommand(const std::string& program) {
  std::string command;
  for (const auto& word : ProgramWords(program)) command += (command.empty() ? "" : " ") + Quote(word);
  return command;
}

inline bool TmuxInstalled() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

class Pane {
 public:
  // `name` tells the tmux socket and the pane's scratch directory apart from
  // those of other tests running at the same time.
  explicit Pane(const std::string& name, int columns = 80, int rows = 25,
                const std::string& shell = "sh")
      : socket_("sitehull-tty-" + std::to_string(::getpid()) + "-" + name),
        dir_(std::filesystem::temp_directory_path() / socket_) {
    std::filesystem::create_directories(dir_);
    Tmux("-f /dev/null new-session -d -x " + std::to_string(columns) + " -y " +
         std::to_string(rows) + " -s main " + Quote("env PS1='$ ' ENV= " + shell));
    Tmux("set-option -g status off");
    socket_path_ = Flag("#{socket_path}");
  }
  ~Pane() {
    Tmux("kill-server");
    // The server leaves its socket behind; a run of many tests would pile them up.
    std::error_code ignored;
    if (!socket_path_.empty()) std::filesystem::remove(socket_path_, ignored);
    std::filesystem::remove_all(dir_, ignored);
  }
  Pane(const Pane&) = delete;
  Pane& operator=(const Pane&) = delete;

  std::string Tmux(const std::string& arguments) const {
    return Output("tmux -L " + socket_ + " " + arguments + " 2>/dev/null");
  }
  // Types `text` literally; Keys sends tmux key names (Enter, Left, C-c).
  void Type(std::string_view text) const { Tmux("send-keys -t main -l " + Quote(text)); }
  void Keys(const std::string& names) const { Tmux("send-keys -t main " + names); }

  // The visible screen, 25 rows, trailing blanks trimmed.
  std::vector<std::string> Screen() const {
    std::vector<std::string> rows;
    std::istringstream text(Tmux("capture-pane -p -t main"));
    for (std::string row; std::getline(text, row);) rows.push_back(row);
    rows.resize(25);
    return rows;
  }
  std::string Row(int row) const { return Screen()[row - 1]; }  // rows from 1
  // The visible lines with the ones that the terminal wrapped joined again.
  std::vector<std::string> JoinedLines() const {
    std::vector<std::string> lines;
    std::istringstream text(Tmux("capture-pane -p -J -t main"));
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
  }
  std::string Flag(const std::string& format) const {
    std::string value = Tmux("display-message -p -t main " + Quote(format));
    while (!value.empty() && value.back() == '\n') value.pop_back();
    return value;
  }

  void Resize(int columns, int rows) const {
    Tmux("resize-window -t main -x " + std::to_string(columns) + " -y " + std::to_string(rows));
  }

  // From now on every byte written to the pane goes into File(name) too,
  // until StopCapture.
  void StartCapture(const std::string& name) const {
    Tmux("pipe-pane -t main " + Quote("exec cat > " + Quote(File(name))));
  }
  void StopCapture() const { Tmux("pipe-pane -t main"); }

  // The pane's terminal modes as stty -a tells them, read from outside.
  std::string Modes() const { return Output("stty -a < " + Quote(Flag("#{pane_tty}"))); }

  // Polls until the condition holds or 10 seconds pass.
  bool WaitFor(const std::function<bool()>& condition) const {
    using namespace std::chrono_literals;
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

  // Types `command` into the shell and runs it between two snapshots of the
  // terminal's modes; `before_shell` runs first, outside the snapshots. With
  // `own_interrupt` it all runs in a subshell that survives Ctrl-C and
  // Ctrl-\ (an interactive shell drops the rest of its command line on one).
  void Run(const std::string& command, const std::string& before_shell = "",
           bool own_interrupt = false) const {
    std::string commands = before_shell + "stty -g > " + File("before") + "; " + command +
                           "; echo $? > " + File("status.tmp") + "; stty -g > " + File("after") +
                           "; mv " + File("status.tmp") + " " + File("status");
    if (own_interrupt) commands = "(trap : INT QUIT; " + commands + ")";
    Type(commands);
    Keys("Enter");
  }

  // A path in the pane's scratch directory, removed with the pane.
  std::string File(const std::string& name) const { return (dir_ / name).string(); }
  bool Finished() const { return std::filesystem::exists(File("status")); }
  int Status() const { return std::atoi(ReadFile(File("status")).c_str()); }
  // The process id that the command wrote into File("pid").
  pid_t Pid() const {
    WaitFor([&] { return !ReadFile(File("pid")).empty(); });
    return static_cast<pid_t>(std::atoi(ReadFile(File("pid")).c_str()));
  }

  // Sends a key until the run has ended (the first ones may come during the
  // pause before "Hit any key" waits, and are discarded).
  bool PressKeyUntilFinished() const {
    using namespace std::chrono_literals;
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
  std::filesystem::path dir_;
  std::string socket_path_;
};

}  // namespace testing_support
