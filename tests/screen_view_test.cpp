// The terminal view against a small terminal emulator: whatever the model
// does, the emulated terminal must show the model's cells and cursor after
// every update, in line mode (before the first clear) and in screen mode.
#include "textio/console/screen_view.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "textio/console/cp437.hpp"

namespace textio {
namespace {

// Knows exactly the sequences the view may send; anything else fails.
class Emulator {
 public:
  Emulator(int rows, int columns) : rows_(rows), columns_(columns), cells_(rows) {
    for (auto& row : cells_) row.assign(columns, U'.');
  }

  void Feed(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(bytes[i]);
      if (c == '\r') {
        column_ = 0;
        pending_wrap_ = false;
      } else if (c == '\n') {
        LineFeed();
      } else if (c == 0x1b) {
        i = Sequence(bytes, i);
      } else if (c < 0x20 || c == 0x7f) {
        ADD_FAILURE() << "raw control byte " << int(c);
      } else {
        char32_t code = c;
        int more = c >= 0xf0 ? 3 : c >= 0xe0 ? 2 : c >= 0xc0 ? 1 : 0;
        if (more) code = c & (0x3f >> more);
        while (more-- > 0) code = (code << 6) | (static_cast<unsigned char>(bytes[++i]) & 0x3f);
        Put(code);
      }
    }
  }

  char32_t At(int row, int column) const { return cells_[row][column]; }
  void Set(int row, std::u32string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) cells_[row][i] = text[i];
  }
  int Row() const { return row_; }
  int Column() const { return column_; }
  int Scrolls() const { return scrolls_; }
  void PlaceCursor(int row, int column) { row_ = row, column_ = column; }

 private:
  void Put(char32_t code) {
    if (pending_wrap_) {
      column_ = 0;
      LineFeed();
    }
    cells_[row_][column_] = code;
    if (column_ == columns_ - 1) {
      pending_wrap_ = true;
    } else {
      ++column_;
    }
  }
  void LineFeed() {
    pending_wrap_ = false;
    if (row_ < rows_ - 1) {
      ++row_;
      return;
    }
    cells_.erase(cells_.begin());
    cells_.emplace_back(columns_, U' ');
    ++scrolls_;
  }
  std::size_t Sequence(std::string_view bytes, std::size_t i) {
    EXPECT_EQ(bytes[i + 1], '[');
    std::size_t j = i + 2;
    std::string params;
    while (j < bytes.size() && !(bytes[j] >= 0x40 && bytes[j] <= 0x7e)) params += bytes[j++];
    const char final_byte = bytes[j];
    int a = 0, b = 0;
    const bool has_a = std::sscanf(params.c_str(), "%d;%d", &a, &b) >= 1;
    const int n = has_a ? a : 1;
    pending_wrap_ = false;
    if (params == "?25") {
      EXPECT_TRUE(final_byte == 'l' || final_byte == 'h');
    } else if (final_byte == 'A') {
      row_ = std::max(0, row_ - n);
    } else if (final_byte == 'B') {
      row_ = std::min(rows_ - 1, row_ + n);
    } else if (final_byte == 'C') {
      column_ = std::min(columns_ - 1, column_ + n);
    } else if (final_byte == 'H') {
      row_ = has_a ? a - 1 : 0;
      column_ = has_a ? b - 1 : 0;
    } else if (final_byte == 'J' && params == "2") {
      for (auto& row : cells_) row.assign(columns_, U' ');
    } else if (final_byte == 'K' && params.empty()) {
      for (int c = column_; c < columns_; ++c) cells_[row_][c] = U' ';
    } else {
      ADD_FAILURE() << "unexpected sequence ESC [ " << params << final_byte;
    }
    return j;
  }

  int rows_, columns_;
  std::vector<std::u32string> cells_;
  int row_ = 0, column_ = 0;
  bool pending_wrap_ = false;
  int scrolls_ = 0;
};

// Random work on the model: text with every kind of byte, line ends, moves.
void RandomStep(Screen& screen, std::mt19937& random, bool may_clear) {
  auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  switch (pick(0, may_clear ? 9 : 8)) {
    case 0: case 1: case 2: {
      std::string text(pick(0, 100), ' ');
      for (char& c : text) c = static_cast<char>(pick(0, 3) == 0 ? pick(0, 255) : pick('a', 'z'));
      screen.Write(text);
      break;
    }
    case 3: case 4:
      screen.LineEnd();
      break;
    case 5:
      screen.MoveCursor(pick(1, 24), pick(1, 80));
      break;
    case 6:
      screen.PlaceCursor(screen.Row(), pick(1, 81));
      break;
    case 7:
      for (int n = pick(1, 20); n > 0; --n) screen.LineEnd();
      break;
    case 8:
      screen.Write(std::string(pick(75, 85), 'w'));
      break;
    case 9:
      screen.Clear();
      break;
  }
}

int LastRowInUse(const Screen& screen) {
  int last = screen.Row();
  for (int row = Screen::kWindowRows; row > last; --row) {
    if (screen.RowText(row).find_first_not_of(' ') != std::string_view::npos) return row;
  }
  return last;
}

TEST(ScreenView, LineModeDrawsRelativeToTheStartRowAndScrollsTheTerminal) {
  constexpr int kTerminalRows = 30, kStartRow = 12;
  Emulator terminal(kTerminalRows, 80);
  for (int row = 0; row < kStartRow; ++row) {
    terminal.Set(row, U"shell line " + std::u32string(1, U'A' + row));
  }
  terminal.PlaceCursor(kStartRow, 0);
  Screen screen;
  ScreenView view;
  view.SetSize(kTerminalRows, 80);

  std::string out;
  view.Update(screen, out);
  EXPECT_EQ(out, "") << "nothing is drawn before anything is written";

  std::mt19937 random(7);
  for (int step = 0; step < 3000; ++step) {
    RandomStep(screen, random, false);
    if (step % 3 != 0) continue;  // rows may scroll out of the model undrawn
    out.clear();
    view.Update(screen, out);
    terminal.Feed(out);
    ASSERT_TRUE(view.LineMode());
    // Model row r stands on terminal row start + (r - 1) + model scrolls - terminal scrolls.
    const int offset = kStartRow - 1 + static_cast<int>(screen.Scrolls()) - terminal.Scrolls();
    for (int row = 1; row <= LastRowInUse(screen); ++row) {
      if (row + offset < 0) continue;  // gone into the scrollback
      ASSERT_LT(row + offset, kTerminalRows) << "step " << step << " row " << row;
      for (int column = 1; column <= 80; ++column) {
        ASSERT_EQ(terminal.At(row + offset, column - 1), Cp437ToUnicode(screen.At(row, column)))
            << "step " << step << " row " << row << " column " << column;
      }
    }
    ASSERT_EQ(terminal.Row(), screen.Row() + offset) << "step " << step;
    ASSERT_EQ(terminal.Column(), std::min(screen.Column(), 80) - 1) << "step " << step;
    // The shell's lines above the start are never touched.
    const int shell_row = kStartRow - 1 - terminal.Scrolls();
    if (shell_row >= 0) {
      ASSERT_EQ(terminal.At(shell_row, 11), U'A' + kStartRow - 1);
    }

    out.clear();
    view.Update(screen, out);
    ASSERT_EQ(out, "") << "an update without a change sends nothing";
  }
}

// Screen mode shows the part of the model that holds the cursor: all of it on
// a terminal of 25 by 80 or more, a window that follows the cursor on a
// smaller one, and all of it again once the terminal has grown.
TEST(ScreenView, ScreenModeShowsThePartThatHoldsTheCursor) {
  struct Size {
    int rows, columns;
  } const sizes[] = {{25, 80}, {40, 120}, {20, 60}, {7, 23}};
  for (const Size size : sizes) {
    Emulator terminal(size.rows, size.columns);
    terminal.PlaceCursor(size.rows / 2, 0);
    Screen screen;
    ScreenView view;
    view.SetSize(size.rows, size.columns);
    screen.Write("before the clear");
    screen.Clear();
    std::mt19937 random(11);
    for (int step = 0; step < 3000; ++step) {
      RandomStep(screen, random, true);
      if (step == 1500) view.Invalidate();  // a resize: everything is drawn again
      if (step % 4 != 0) continue;
      std::string out;
      view.Update(screen, out);
      terminal.Feed(out);
      ASSERT_FALSE(view.LineMode());
      ASSERT_EQ(terminal.Scrolls(), 0) << "the terminal itself never scrolls";
      // The cursor tells which part is shown: model row top + r is terminal row r.
      const int top = screen.Row() - 1 - terminal.Row();
      const int left = std::min(screen.Column(), 80) - 1 - terminal.Column();
      if (size.rows >= 25) {
        ASSERT_EQ(top, 0);
      }
      if (size.columns >= 80) {
        ASSERT_EQ(left, 0);
      }
      ASSERT_GE(top, 0);
      ASSERT_GE(left, 0);
      for (int row = 0; row < size.rows && top + row < 25; ++row) {
        for (int column = 0; column < size.columns && left + column < 80; ++column) {
          ASSERT_EQ(terminal.At(row, column),
                    Cp437ToUnicode(screen.At(top + row + 1, left + column + 1)))
              << size.rows << "x" << size.columns << " step " << step << " row " << row
              << " column " << column;
        }
      }
    }
    // Grown to the full size: the whole model, from its corner.
    Emulator grown(25, 80);
    view.SetSize(25, 80);
    view.Invalidate();
    std::string out;
    view.Update(screen, out);
    grown.Feed(out);
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 80; ++column) {
        ASSERT_EQ(grown.At(row - 1, column - 1), Cp437ToUnicode(screen.At(row, column)));
      }
    }
  }
}

// A running display on a window of 10 by 40: while no key is awaited the
// cursor stays hidden and the window keeps its columns, however far right
// the display writes; a key awaited brings the cursor into view and shows
// it. The window moves by redrawing its rows, never by a clear.
TEST(ScreenView, ADisplayKeepsTheCursorHiddenAndTheWindowStill) {
  Emulator terminal(10, 40);
  Screen screen;
  ScreenView view;
  view.SetSize(10, 40);
  screen.Clear();
  std::string out;
  view.Update(screen, out, false);
  terminal.Feed(out);
  for (int record = 1; record <= 50; ++record) {
    screen.MoveCursor(8, 15);
    screen.Write("DATE = " + std::to_string(1900 + record));
    screen.MoveCursor(9, 45);
    screen.Write("No. of Fires " + std::to_string(record));
    screen.LineEnd();
    out.clear();
    view.Update(screen, out, false);
    terminal.Feed(out);
    ASSERT_EQ(out.find("\x1b[?25h"), std::string::npos) << record;
    ASSERT_EQ(out.find("\x1b[2J"), std::string::npos) << record;
    ASSERT_EQ(terminal.At(7, 14), U'D') << "the window still starts at column 1";
  }
  screen.MoveCursor(9, 70);
  out.clear();
  view.Update(screen, out, true);
  terminal.Feed(out);
  EXPECT_EQ(out.find("\x1b[2J"), std::string::npos);
  EXPECT_EQ(out.substr(out.size() - 6), "\x1b[?25h") << "shown at the end";
  const int left = 70 - 1 - terminal.Column();
  EXPECT_GT(left, 0);
  for (int row = 0; row < 10; ++row) {
    for (int column = 0; column < 40; ++column) {
      ASSERT_EQ(terminal.At(row, column), Cp437ToUnicode(screen.At(row + 1, left + column + 1)))
          << row << "," << column;
    }
  }
}

// The text of an emulator row as a string, '.' for cells never written.
std::string RowOf(const Emulator& terminal, int row, int columns) {
  std::string text;
  for (int column = 0; column < columns; ++column) {
    text += static_cast<char>(terminal.At(row, column));
  }
  return text;
}

// A terminal narrower than the model: a long row goes on over the next
// lines as the terminal wraps it, and moving back into it still lands on the
// right cell.
TEST(ScreenView, LineModeWrapsALongRowOnANarrowTerminal) {
  Emulator terminal(12, 30);
  terminal.PlaceCursor(6, 0);
  Screen screen;
  ScreenView view;
  view.SetSize(12, 30);
  auto update = [&] {
    std::string out;
    view.Update(screen, out);
    terminal.Feed(out);
  };
  screen.Write("NAME: ");
  update();
  const std::string reply = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ+-";
  for (char c : reply) {  // typed one key at a time
    screen.Write(std::string(1, c));
    update();
  }
  // 6 + 64 = 70 cells: lines of 30, 30 and 10, then the terminal's cursor.
  EXPECT_EQ(RowOf(terminal, 6, 30), "NAME: abcdefghijklmnopqrstuvwx");
  EXPECT_EQ(RowOf(terminal, 7, 30), "yz0123456789ABCDEFGHIJKLMNOPQR");
  EXPECT_EQ(RowOf(terminal, 8, 12), "STUVWXYZ+-  ");
  EXPECT_EQ(terminal.Row(), 8);
  EXPECT_EQ(terminal.Column(), 10);

  // Back to the row's 31st cell, which the terminal shows at the start of
  // the second line; overwritten there.
  screen.PlaceCursor(1, 6 + 25);
  screen.Write("#");
  update();
  EXPECT_EQ(RowOf(terminal, 7, 3), "#z0");
  EXPECT_EQ(terminal.Row(), 7);
  EXPECT_EQ(terminal.Column(), 1);

  // The next row starts on a line of its own after the wrapped one.
  screen.PlaceCursor(1, 71);
  screen.LineEnd();
  screen.Write("NEXT");
  update();
  EXPECT_EQ(RowOf(terminal, 9, 5), "NEXT ");
  EXPECT_EQ(terminal.Row(), 9);
  EXPECT_EQ(terminal.Column(), 4);
  EXPECT_EQ(terminal.Scrolls(), 0);

  std::string out;
  view.Leave(screen, out);
  terminal.Feed(out);
  EXPECT_EQ(terminal.Row(), 10);
  EXPECT_EQ(terminal.Column(), 0);
}

// A run that starts after the terminal's own text on the cursor's row keeps
// it; one whose start is not known begins at column 1 of the cursor's row
// when the cursor stands there, else on a new row.
TEST(ScreenView, LineModeStartsWhereTheTerminalCursorStands) {
  struct Case {
    int known;          // the column the terminal told, 0 for none
    int cursor;         // where the terminal's cursor stands, from 0
    int prompt_row;     // where the prompt comes, from 0
    int prompt_column;
  } const cases[] = {{6, 5, 0, 5}, {0, 8, 1, 0}, {0, 0, 0, 0}};
  for (const Case& c : cases) {
    Emulator terminal(10, 80);
    terminal.Feed("$ xyz!!!");
    terminal.PlaceCursor(0, c.cursor);
    if (c.cursor == 0) terminal.Feed("\r\n");
    Screen screen;
    ScreenView view;
    view.StartAt(c.known);
    if (c.known > 0) screen.PlaceCursor(1, c.known);
    screen.Write("PROMPT: ");
    std::string out;
    view.Update(screen, out);
    terminal.Feed(out);
    const int row = c.prompt_row + (c.cursor == 0 ? 1 : 0);
    EXPECT_EQ(RowOf(terminal, row, c.prompt_column + 10).substr(c.prompt_column), "PROMPT:   ")
        << "text after the cursor is erased; cursor at " << c.cursor;
    EXPECT_EQ(RowOf(terminal, 0, 5), "$ xyz") << "the shell's text stays";
    EXPECT_EQ(terminal.Row(), row);
    EXPECT_EQ(terminal.Column(), c.prompt_column + 8);
  }
}

// Leaving, the terminal's cursor goes to column 1 of the row below the
// lowest text, wherever the model's cursor stood; a terminal without a row
// below scrolls.
TEST(ScreenView, LeaveGoesBelowTheLowestText) {
  struct Case {
    int terminal_rows;
    int lowest;           // the model's lowest row with text
    int expected_row;     // 0-based, on the terminal
    int expected_scrolls;
  } const cases[] = {{25, 16, 16, 0}, {25, 24, 24, 0}, {25, 25, 24, 1}, {20, 16, 16, 0}};
  for (const Case& c : cases) {
    Emulator terminal(c.terminal_rows, 80);
    Screen screen;
    ScreenView view;
    view.SetSize(c.terminal_rows, 80);
    screen.Clear();
    screen.MoveCursor(c.lowest, 15);
    screen.Write("AREA SUM");
    screen.MoveCursor(3, 40);  // the cursor stands above it
    std::string out;
    view.Update(screen, out);
    view.Leave(screen, out);
    terminal.Feed(out);
    EXPECT_EQ(terminal.Row(), c.expected_row) << c.lowest;
    EXPECT_EQ(terminal.Column(), 0) << c.lowest;
    EXPECT_EQ(terminal.Scrolls(), c.expected_scrolls) << c.lowest;
  }
}

TEST(ScreenView, LineModeRepaintDrawsTheCursorRowWhereTheTerminalCursorIs) {
  Emulator terminal(25, 80);
  Screen screen;
  ScreenView view;
  screen.Write("ENTER NAME: abc");
  std::string out;
  view.Update(screen, out);
  terminal.Feed(out);
  // The program was stopped; the shell wrote two lines and the cursor now
  // stands at the start of a fresh row.
  terminal.Feed("\r\n[stopped]\r\n");
  view.Invalidate();
  out.clear();
  view.Update(screen, out);
  terminal.Feed(out);
  EXPECT_EQ(terminal.At(2, 0), U'E');
  EXPECT_EQ(terminal.At(2, 14), U'c');
  EXPECT_EQ(terminal.Row(), 2);
  EXPECT_EQ(terminal.Column(), 15);
  EXPECT_EQ(terminal.At(0, 0), U'E') << "the old row stays as it was";
}

}  // namespace
}  // namespace textio
