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
//
// The modes are restored on every way out: Release (the normal end, the fatal
// error report, the break and a stop by SIGINT, SIGTERM or SIGHUP all pass
// there), process exit, and the signals SIGQUIT, SIGABRT and SIGPIPE, after
// which the process dies by the signal. SIGTSTP gives the terminal back
// before the process stops; SIGCONT takes it again and repaints; SIGWINCH
// repaints. Restoring never stops the process, and gives back only modes that
// are still the program's: a shell that took the terminal while the process
// was stopped keeps its own.
//
// Drawing is coalesced: changes of the model are drawn at most every 30 ms,
// and always when a key is awaited and at Release, each time with one write.
#include <cstdint>
#include <deque>
#include <string>

#include "textio/console/keys.hpp"
#include "textio/console/screen.hpp"
#include "textio/console/screen_view.hpp"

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

  // The model changed: draws when the last drawing is 30 ms old (and in line
  // mode composes every scroll at once, so that no row is lost).
  void Changed();

  // Draws the model now.
  void Flush();

  // Sends the bell (BEL) with the next drawing.
  void Bell();

  // While on, Ctrl-C, Ctrl-\ and Ctrl-Z arrive as keys instead of signals.
  void UseKeys(bool on);

  // Draws the model, then waits for one key. kNoKey when the input ended.
  Key ReadKey();

  // Throws away keys typed but not yet read.
  void DiscardPendingKeys();

  // For a run that writes where the terminal's cursor stands: asks the
  // terminal for its cursor's column and starts the view there. Returns the
  // column for the model's cursor, 1 when the terminal gave no answer (the
  // view then starts on a new row).
  int StartLine();

  // Draws what is pending, puts the cursor at column 1 below the lowest row
  // with text and gives the terminal its own modes back. A later drawing or
  // key read takes it again.
  void Release();

 private:
  void Take();
  void WriteAll(const std::string& bytes);
  bool AskCursor(int& row, int& column);

  const Screen& screen_;
  int fd_ = -1;
  ScreenView view_;
  std::string buffer_;
  std::string sending_;
  KeyDecoder decoder_;
  std::deque<Key> keys_;
  std::int64_t last_flush_ns_ = 0;
  unsigned changes_ = 0;  // changes of the model since the last drawing
};

}  // namespace textio
