#pragma once
// The terminal's picture of the screen model, and the bytes that bring it up
// to date.
//
// The view remembers what it last drew, cell by cell, and on Update writes
// only the spans of rows that changed since, then puts the terminal's cursor
// where the model's cursor is. It works in one of two ways:
//
//   Line mode, from the start of a run until the first ClearScreen. The model's
//   row 1 is the terminal row on which the cursor stood when the run began,
//   from the column where it stood (StartAt), and every move is relative to
//   it: up with CUU, down with line feeds, which create rows below and scroll
//   the terminal like any line-oriented program. A program that never clears
//   the screen writes its prompts where the terminal's cursor stands and
//   leaves the terminal's earlier text alone; rows that scroll out of the
//   model go on into the terminal's scrollback. A terminal narrower than 80
//   columns wraps a long row onto further lines as it wraps any text, and the
//   view counts those lines.
//
//   Screen mode, from the first ClearScreen on. The model's cells are the
//   terminal's top-left corner, addressed absolutely; the clear clears the
//   whole terminal. A scroll of the model's text window is drawn as the rows
//   that changed. A terminal smaller than 25 by 80 shows the part of the
//   model that holds the cursor (sideways only while a key is awaited, when
//   the cursor is shown), and the whole model again once it is big enough;
//   a move of that part redraws the rows it shows, without a clear.
//
// The cursor is shown only while a key is awaited: other updates (a running
// display) leave it hidden and where the last drawing left it.
//
// Cells are sent as UTF-8 through the PC character set, so no byte of a cell
// reaches the terminal as a control code.
#include <array>
#include <cstdint>
#include <string>

#include "textio/console/screen.hpp"
#include "textio/console/view.hpp"

namespace textio {

class ScreenView final : public View {
 public:
  // The terminal's size; 0 or less for a value that is not known (taken as 25
  // rows or 80 columns).
  void SetSize(int rows, int columns) override;
  bool Addresses() const override { return true; }

  // Line mode's first row: the terminal's cursor stands in `column` (1..80)
  // of it, with the terminal's own text before; 0 when that is not known,
  // and then the first row starts at column 1 of the cursor's line if the
  // cursor stands there, else of the line below (blanks written to the
  // terminal's width make the terminal wrap only in the second case).
  // Without a call, the cursor is taken to stand in column 1.
  void StartAt(int column) override;

  // Appends to `out` what brings the terminal up to the model: nothing when
  // nothing changed; otherwise the drawing, with the cursor hidden. With
  // `key_awaited` the cursor goes to the model's cursor and is shown.
  void Update(const Screen& screen, std::string& out, bool key_awaited = true) override;

  // Appends to `out` the move to column 1 of the row below the lowest row
  // that holds text, where the shell goes on after the run, and shows the
  // cursor; nothing when nothing was ever drawn.
  void Leave(const Screen& screen, std::string& out) override;
  std::string Leaving(const Screen& screen) const override { return LeavingOfCopy(*this, screen); }

  // The window took a new size while the program ran. Screen mode redraws.
  // Line mode takes the terminal to have rewrapped its lines to the new
  // width, its cursor staying on its cell, as terminals that reflow do.
  void Resize(int rows, int columns) override;

  // The terminal's picture may be lost (after a resize, or when the program
  // was stopped and continued). The next Update redraws: in screen mode it
  // clears the terminal and draws every cell; in line mode it draws the
  // cursor's row again on the row where the terminal's cursor stands.
  void Invalidate() override { invalid_ = true; }

  bool LineMode() const { return line_mode_; }

  // Scrolls of the model's text window not yet drawn. In line mode a row
  // written after one update and scrolled out of the model before the next
  // comes out blank in the terminal's scrollback, so callers update after
  // every scroll there.
  std::uint64_t PendingScrolls(const Screen& screen) const {
    return screen.Scrolls() - scrolls_seen_;
  }
  bool MustCompose(const Screen& screen) const override {
    return line_mode_ && (PendingScrolls(screen) > 0 || screen.Row() == Screen::kWindowRows);
  }

 private:
  void Resync(const Screen& screen, std::string& out);
  void FollowScrolls(const Screen& screen);
  void FollowCursor(const Screen& screen, bool sideways);
  void DrawRow(const Screen& screen, int row, bool whole, std::string& out);
  void MoveTo(int row, int column, std::string& out);
  void MoveToLine(int line, std::string& out);
  void MakeRowsTo(int row, std::string& out);
  int Height(int row) const;
  int LineOf(int row) const;
  bool Reachable(int row) const;

  bool line_mode_ = true;
  bool invalid_ = false;
  bool moved_ = false;              // screen mode: the part shown moved since the last drawing
  bool drawn_ = false;              // anything was ever sent
  bool cursor_shown_ = true;        // the terminal shows its cursor
  bool fresh_line_ = false;         // line mode: the start's blanks are still to be sent
  int rows_ = Screen::kRows;        // rows the terminal has
  int columns_ = Screen::kColumns;  // columns the terminal has
  int width_ = Screen::kColumns;    // cells of a row on one terminal line
  std::array<std::array<char, Screen::kColumns>, Screen::kRows> shown_{};
  std::uint64_t scrolls_seen_ = 0;
  std::uint64_t clears_seen_ = 0;
  // Where the terminal's cursor stands. Screen mode: the terminal's own row
  // and column. Line mode: a line counted from the first line of the model's
  // row 1 (it may leave the model when the model scrolled), and the column.
  // After a write in the terminal's last column the cursor stays there with
  // a wrap pending: the next character would go to the next line.
  int cursor_line_ = 0;
  int cursor_column_ = 1;
  bool wrap_pending_ = false;
  // Line mode: the last model row that exists on the terminal (drawn or
  // erased by the view); rows after it are made with line feeds. For each
  // row, how many of its cells the terminal holds (its extent), which tells
  // how many terminal lines it covers.
  int last_row_ = 0;
  std::array<int, Screen::kRows> extent_{};
  // Screen mode: the model's row and column at the terminal's top-left corner.
  int top_ = 1;
  int left_ = 1;
};

}  // namespace textio
