#pragma once
// The user's terminal: the one place that changes its modes and restores them.
//
// A terminal is used only when standard input or standard output is one: the
// controlling terminal (/dev/tty), also when one of the two is redirected, or
// without a controlling terminal the one that the standard stream is. With
// both redirected no terminal is opened: the screen model runs on and
// nothing is drawn. The terminal is left alone until the first drawing or
// key read; from then on it runs without echo and without line editing (keys
// arrive one by one), and Ctrl-C, Ctrl-\ and Ctrl-Z keep their signals,
// except while a key is awaited (UseKeys), when they are keys like any other.
// TERM=dumb gets plain lines (plain_view.hpp) and no question.
//
// Only the terminal's foreground process group draws: a job in the
// background (after bg, or a stopped one that is killed) draws nothing, and
// a key awaited there stops the job as any reading of the terminal from the
// background does. Coming back to the foreground (seen at the next drawing
// or key wait, with or without SIGCONT) the program takes its modes back,
// reads the window's size again and repaints. Keys typed while the shell's
// modes turned Enter into a line feed (ICRNL) count as Enter.
//
// The modes are restored on every way out: Release (the normal end, the fatal
// error report, the break and a stop by SIGINT, SIGQUIT, SIGTERM or SIGHUP
// all pass there), process exit, and the signals SIGABRT and SIGPIPE, after
// which the process dies by the signal. SIGTSTP moves the cursor below the
// lowest text and gives the terminal back before the process stops (a stop
// in the middle of a drawing waits for its end); SIGCONT takes it again and
// repaints; SIGWINCH repaints. Restoring never stops the process, and gives
// back only modes that are still the program's: a shell that took the
// terminal while the process was stopped keeps its own.
//
// Drawing is paced to what the terminal takes: a change of the model is
// drawn at most every 30 ms (a second on a plain terminal), and only once
// the terminal has taken the last drawing (it takes writes, nothing waits in
// its output queue, and the line's speed has carried the bytes); skipped
// drawings are not lost, since each draws the whole current model. A key wait
// and Release always draw at once. Each drawing is one write.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include <sys/types.h>

struct termios;

#include "textio/console/keys.hpp"
#include "textio/console/screen.hpp"
#include "textio/console/view.hpp"

namespace textio {

inline constexpr Key kNoKey = -1;  // the terminal has no more input (hung up)

class Terminal {
 public:
  explicit Terminal(const Screen& screen) : screen_(screen) {}
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Opens the terminal (see above) and learns its size; false when there is
  // none, and then every other call does nothing. Changes nothing on it.
  bool Open();
  bool Present() const { return fd_ >= 0; }

  // The model changed: draws when the last drawing is 30 ms old and the
  // terminal has taken it (and in line mode composes every scroll at once,
  // so that no row is lost).
  void Changed();

  // Draws the model now, with the cursor shown.
  void Flush() { Draw(true); }

  // Sends the bell (BEL) with the next drawing: once however many keys of one
  // read rang it.
  void Bell() { bell_ = true; }

  // While on, Ctrl-C, Ctrl-\ and Ctrl-Z arrive as keys instead of signals.
  void UseKeys(bool on);

  // Draws the model, then waits for one key. kNoKey when the input ended.
  Key ReadKey();

  // Throws away keys typed but not yet read.
  void DiscardPendingKeys();

  // For a run that writes where the terminal's cursor stands: asks the
  // terminal for its cursor's column and starts the view there. Returns the
  // column for the model's cursor, 1 when the terminal gave no answer (the
  // view then starts at column 1 without an empty row) or takes no question.
  int StartLine();

  // Draws what is pending, puts the cursor at column 1 below the lowest row
  // with text and gives the terminal its own modes back. A later drawing or
  // key read takes it again.
  void Release();

 private:
  void Draw(bool now);
  bool TerminalFree() const;
  void Send(std::string_view bytes);
  void Take();
  void Regain();
  void NoteTypedAhead(const termios& modes);
  bool WaitForForeground();
  ssize_t ReadInput(char* bytes, std::size_t size);
  void Decode(std::string_view bytes);
  bool AskCursor(int& row, int& column);

  const Screen& screen_;
  int fd_ = -1;
  std::unique_ptr<View> view_;
  std::string buffer_;
  KeyDecoder decoder_;
  std::deque<Key> keys_;
  bool bell_ = false;
  bool away_ = false;             // a drawing found the process in the background
  std::size_t typed_ahead_ = 0;   // input bytes queued under modes with ICRNL
  int late_answers_ = 0;          // cursor questions that got no answer in time
  std::int64_t frame_ns_ = 0;     // the least time between two drawings of changes
  std::int64_t bytes_per_second_ = 0;  // the line's speed, 0 when not known
  std::int64_t line_busy_until_ns_ = 0;
  std::int64_t last_flush_ns_ = 0;
  unsigned changes_ = 0;  // changes of the model since the last drawing
};

}  // namespace textio
