#include "textio/console/console.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "textio/console/console_access.hpp"
#include "textio/console/editor.hpp"
#include "textio/arith/mainflow.hpp"
#include "textio/arith/runerror.hpp"
#include "textio/console/screen.hpp"
#include "textio/console/terminal.hpp"

namespace textio {
namespace {

// The pause before "Hit any key" waits, so that a key pressed just before the
// report does not dismiss it unseen.
constexpr auto kReportPause = std::chrono::milliseconds(300);

struct ConsoleState {
  Screen screen;
  Terminal terminal{screen};
  bool started = false;
  bool keys_from_terminal = false;  // standard input is the terminal
  bool report_on_screen = false;    // standard output is the terminal
  bool after_carriage_return = false;  // redirected input: a CR ended the last reply
};

ConsoleState& State() {
  static ConsoleState state;
  return state;
}

class ConsoleTarget final : public Target {
 public:
  int Column() const override { return State().screen.Column() - 1; }
  int Width() const override { return Screen::kColumns; }
  void Write(std::string_view text) override {
    State().screen.Write(text);
    State().terminal.Changed();
  }
  void LineEnd() override {
    State().screen.LineEnd();
    State().terminal.Changed();
  }
};

// Ctrl-C, Ctrl-\ and Ctrl-Z are keys while a reply is typed on the terminal.
class KeysFromTerminal {
 public:
  explicit KeysFromTerminal(ConsoleState& state) : state_(state) {
    if (state_.keys_from_terminal) state_.terminal.UseKeys(true);
  }
  ~KeysFromTerminal() {
    if (state_.keys_from_terminal) state_.terminal.UseKeys(false);
  }
  KeysFromTerminal(const KeysFromTerminal&) = delete;
  KeysFromTerminal& operator=(const KeysFromTerminal&) = delete;

 private:
  ConsoleState& state_;
};

bool InputWaiting(int fd) {
  pollfd in{fd, POLLIN, 0};
  return ::poll(&in, 1, 0) > 0;
}

// One byte of standard input, or -1 at its end.
int ReadInputByte() {
  for (;;) {
    unsigned char byte;
    const ssize_t n = ::read(STDIN_FILENO, &byte, 1);
    if (n == 1) return byte;
    if (n < 0 && errno == EINTR) continue;
    return -1;
  }
}

// The next key of a reply: from the terminal, or a byte of redirected input,
// where a line feed, a carriage return or the two together are Enter.
Key NextKey(ConsoleState& state) {
  if (state.keys_from_terminal) {
    const Key key = state.terminal.ReadKey();
    if (key == kNoKey) RunError(err::kInputPastEndOfFile);
    return key;
  }
  for (;;) {
    if (!InputWaiting(STDIN_FILENO)) state.terminal.Flush();  // a pipe may keep us waiting
    const int byte = ReadInputByte();
    if (byte < 0) RunError(err::kInputPastEndOfFile);
    const bool line_feed_of_pair = byte == '\n' && state.after_carriage_return;
    state.after_carriage_return = byte == '\r';
    if (line_feed_of_pair) continue;
    return byte == '\n' ? kKeyEnter : byte;
  }
}

// Edits one reply right after the cursor; returns its text once Enter ended it.
std::string EditOneReply(ConsoleState& state) {
  ReplyPlace place{state.screen.Row(), state.screen.Column(), 0};
  ReplyState reply;
  for (;;) {
    const EditEffects effects = EditReply(reply, NextKey(state));
    if (effects.bell) state.terminal.Bell();
    if (effects.toggle_legend) state.screen.ToggleLegend();
    ShowReply(state.screen, place, reply);
    if (effects.brk) {
      state.terminal.DiscardPendingKeys();
      state.screen.Write("*Break*");
      state.terminal.Flush();
      Break();
    }
    state.terminal.Changed();
    if (effects.done) return reply.text;
  }
}

void WriteAllTo(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

// The fatal error report and "Hit any key": onto the screen when standard
// output is the terminal (CR to column 1, LF to the next row), else as bytes
// to standard output.
void WriteReport(std::string_view text) {
  ConsoleState& state = State();
  if (!state.report_on_screen) {
    WriteAllTo(STDOUT_FILENO, text);
    return;
  }
  for (char c : text) {
    if (c == '\r') {
      state.screen.PlaceCursor(state.screen.Row(), 1);
    } else if (c == '\n') {
      state.screen.LineEnd();
    } else {
      state.screen.Write(std::string_view(&c, 1));
    }
  }
  state.terminal.Flush();
}

void WaitForKey() {
  ConsoleState& state = State();
  state.terminal.Flush();
  std::this_thread::sleep_for(kReportPause);
  KeysFromTerminal keys(state);
  if (state.keys_from_terminal) {
    state.terminal.DiscardPendingKeys();
    state.terminal.ReadKey();
  } else {
    ReadInputByte();
  }
}

void LeaveConsole() { State().terminal.Release(); }

}  // namespace

void StartConsole() {
  ConsoleState& state = State();
  if (!state.started) {
    state.started = true;
    state.terminal.Open();
  }
  state.keys_from_terminal = state.terminal.Present() && ::isatty(STDIN_FILENO);
  state.report_on_screen = state.terminal.Present() && ::isatty(STDOUT_FILENO);
  SetReportHooks({.write = WriteReport, .wait_key = WaitForKey, .leave = LeaveConsole});
}

void ClearScreen() {
  State().screen.Clear();
  State().terminal.Changed();
}

void MoveCursor(int row, int column) {
  State().screen.MoveCursor(row, column);
  State().terminal.Changed();
}

Target& Console() {
  static ConsoleTarget target;
  return target;
}

void AskLine(std::string_view prompt, std::string& reply) {
  ConsoleState& state = State();
  KeysFromTerminal keys(state);
  for (;;) {
    state.screen.Write(prompt);
    const std::string typed = EditOneReply(state);
    state.screen.LineEnd();
    if (ParseReply(typed, reply)) break;
    state.screen.LineEnd();
    state.screen.Write("Redo from start");
    state.screen.LineEnd();
  }
  state.terminal.Changed();
}

const Screen& ConsoleScreen() { return State().screen; }

void ResetConsole() {
  State().screen = Screen();
  State().after_carriage_return = false;
}

}  // namespace textio
