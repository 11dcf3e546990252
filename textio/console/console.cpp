#include "textio/console/console.hpp"

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "textio/run/mainflow.hpp"
#include "textio/run/runerror.hpp"
#include "textio/run/stopsignal.hpp"
#include "textio/run/syscall.hpp"
#include "textio/console/console_access.hpp"
#include "textio/console/cp437.hpp"
#include "textio/console/editor.hpp"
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
  bool begun = false;  // the model's start is settled (cleared, or placed where the terminal's cursor is)
};

ConsoleState& State() {
  static ConsoleState state;
  return state;
}

// Before the first thing written without a clear: the model starts where the
// terminal's cursor stands, so that its column agrees with the terminal's.
ConsoleState& Begun() {
  ConsoleState& state = State();
  if (!state.begun) {
    state.begun = true;
    if (state.terminal.Present()) state.screen.PlaceCursor(1, state.terminal.StartLine());
  }
  return state;
}

class ConsoleTarget final : public Target {
 public:
  int Column() const override { return State().screen.Column() - 1; }
  int Width() const override { return Screen::kColumns; }
  void Write(std::string_view text) override {
    ConsoleState& state = Begun();
    state.screen.Write(text);
    state.terminal.Changed();
  }
  void LineEnd() override {
    ConsoleState& state = Begun();
    state.screen.LineEnd();
    state.terminal.Changed();
  }
};

// Ctrl-C, Ctrl-\ and Ctrl-Z are keys while a reply is typed on the terminal.
class KeysFromTerminal {
 public:
  explicit KeysFromTerminal(ConsoleState& state) : state_(state) {
    if (state_.keys_from_terminal) state_.terminal.UseKeys(true);
  }
  ~KeysFromTerminal() {
    // From the fatal report or the break on, the signal keys stay keys.
    if (state_.keys_from_terminal && !RunEnding()) state_.terminal.UseKeys(false);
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

// One byte of standard input, or -1 at its end (or when a stop signal broke
// off the wait at the run's end).
int ReadInputByte() {
  unsigned char byte;
  return sys::Read(STDIN_FILENO, &byte, 1) == 1 ? byte : -1;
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

// A reply read from a pipe holds the bytes as they came; on the screen its
// UTF-8 shows as the characters it stands for.
ReplyState ShownAs(const ReplyState& bytes) {
  ReplyState shown = bytes;
  shown.text = Utf8ToCells(bytes.text);
  shown.position = Utf8ToCells(std::string_view(bytes.text).substr(0, bytes.position)).size();
  return shown;
}

// Edits one reply right after the cursor; returns its text once Enter ended
// it, as UTF-8: a reply typed on the terminal is edited as the cells it
// shows, one from a pipe as its bytes.
std::string EditOneReply(ConsoleState& state) {
  ReplyPlace place{state.screen.Row(), state.screen.Column(), 0};
  ReplyState reply;
  for (;;) {
    const EditEffects effects = EditReply(reply, NextKey(state));
    if (effects.bell) state.terminal.Bell();
    if (effects.toggle_legend) state.screen.ToggleLegend();
    ShowReply(state.screen, place, state.keys_from_terminal ? reply : ShownAs(reply));
    if (effects.brk) {
      BeginRunEnd();  // Ctrl-C stays a key until the run has ended
      state.terminal.DiscardPendingKeys();
      state.screen.Write("*Break*");
      state.terminal.Flush();
      Break();
    }
    state.terminal.Changed();
    if (effects.done) return state.keys_from_terminal ? CellsToUtf8(reply.text) : reply.text;
  }
}

// The fatal error report and "Hit any key": onto the screen when standard
// output is the terminal (CR to column 1, LF to the next row), else as bytes
// to standard output.
void WriteReport(std::string_view text) {
  ConsoleState& state = State();
  if (!state.report_on_screen) {
    sys::WriteAll(STDOUT_FILENO, text);
    return;
  }
  Begun();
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

// The run's end begins: until it has ended, Ctrl-C, Ctrl-\ and Ctrl-Z typed
// on the terminal are keys (discarded in the pause, or the key awaited).
void BeginConsoleEnd() {
  ConsoleState& state = State();
  if (state.keys_from_terminal) state.terminal.UseKeys(true);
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
  SetReportHooks({.write = WriteReport,
                  .wait_key = WaitForKey,
                  .begin_end = BeginConsoleEnd,
                  .leave = LeaveConsole});
}

void ClearScreen() {
  ConsoleState& state = State();
  state.begun = true;  // the whole screen is the program's: no need to ask where to start
  state.screen.Clear();
  state.terminal.Changed();
}

void MoveCursor(int row, int column) {
  ConsoleState& state = Begun();
  state.screen.MoveCursor(row, column);
  state.terminal.Changed();
}

Target& Console() {
  static ConsoleTarget target;
  return target;
}

void AskLine(std::string_view prompt, std::string& reply) {
  ConsoleState& state = Begun();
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
  State().begun = false;
}

}  // namespace textio
