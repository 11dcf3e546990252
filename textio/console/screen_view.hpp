#pragma once
// The terminal's picture of the screen model, and the bytes that bring it up
// to date.
//
// The view remembers what it last drew, cell by cell, and on Update writes
// only the spans of rows that changed since, then puts the terminal's cursor
// where the model's cursor is. It works in one of two ways:
//
//   Line mode, from the start of a run until the first ClearScreen. The model's
//   row 1 is the terminal row on which the cursor stood when the run began
//   (assumed to stand in its column 1, as after a command line), and every
//   move is relative to it: up with CUU, down with line feeds, which create
//   rows below and scroll the terminal like any line-oriented program. A
//   program that never clears the screen writes its prompts where the
//   terminal's cursor stands and leaves the terminal's earlier text alone;
//   rows that scroll out of the model go on into the terminal's scrollback.
//
//   Screen mode, from the first ClearScreen on. The model's 25 by 80 cells are
//   the terminal's top-left corner, addressed absolutely; the clear clears
//   the whole terminal. A scroll of the model's text window is drawn as the
//   rows that changed.
//
// Only rows and columns that the terminal has are drawn. Cells are sent as
// UTF-8 through the PC character set, so no byte of a cell reaches the
// terminal as a control code.
#include <array>
#include <cstdint>
#include <string>

#include "textio/console/screen.hpp"

namespace textio {

class ScreenView {
 public:
  // The terminal's size; 0 or less for a value that is not known (taken as 25
  // rows or 80 columns).
  void SetSize(int rows, int columns);

  // Appends to `out` what brings the terminal up to the model: nothing when
  // nothing changed; otherwise the drawing, framed by hiding and showing the
  // cursor.
  void Update(const Screen& screen, std::string& out);

  // The terminal's picture may be lost (after a resize, or when the program
  // was stopped and continued). The next Update redraws: in screen mode it
  // clears the terminal and draws every cell; in line mode it draws the
  // cursor's row again on the row where the terminal's cursor stands.
  void Invalidate() { invalid_ = true; }

  bool LineMode() const { return line_mode_; }

  // Scrolls of the model's text window not yet drawn. In line mode a row
  // written after one update and scrolled out of the model before the next
  // comes out blank in the terminal's scrollback, so callers update after
  // every scroll there.
  std::uint64_t PendingScrolls(const Screen& screen) const {
    return screen.Scrolls() - scrolls_seen_;
  }

 private:
  void Resync(const Screen& screen, std::string& out);
  void FollowScrolls(const Screen& screen);
  void DrawRow(const Screen& screen, int row, std::string& out);
  void MoveTo(int row, int column, std::string& out);
  void MoveToRow(int row, std::string& out);

  bool line_mode_ = true;
  bool invalid_ = false;
  int rows_ = Screen::kRows;        // rows the terminal has, at most 25 used
  int columns_ = Screen::kColumns;  // columns the terminal has, at most 80 used
  std::array<std::array<char, Screen::kColumns>, Screen::kRows> shown_{};
  std::uint64_t scrolls_seen_ = 0;
  std::uint64_t clears_seen_ = 0;
  // Where the terminal's cursor stands, in the model's rows and columns; in
  // line mode the row may leave 1..25 when the model scrolled. After a write
  // in the terminal's last column the cursor stays there with a wrap pending:
  // the next character would go to the next row.
  int cursor_row_ = 1;
  int cursor_column_ = 1;
  bool wrap_pending_ = false;
  // Line mode: the last model row that exists on the terminal (drawn or
  // erased by the view); rows after it are made with line feeds.
  int last_row_ = 0;
};

}  // namespace textio
