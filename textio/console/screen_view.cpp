#include "textio/console/screen_view.hpp"

#include <algorithm>
#include <string_view>

#include "textio/console/cp437.hpp"

namespace textio {
namespace {

constexpr std::string_view kHideCursor = "\x1b[?25l";
constexpr std::string_view kShowCursor = "\x1b[?25h";
constexpr std::string_view kClearAll = "\x1b[H\x1b[2J";
constexpr std::string_view kEraseLine = "\x1b[K";

void AppendSequence(std::string& out, int n, char final_byte) {
  out += "\x1b[";
  out += std::to_string(n);
  out += final_byte;
}

void AppendPlace(std::string& out, int row, int column) {
  out += "\x1b[";
  out += std::to_string(row);
  out += ';';
  out += std::to_string(column);
  out += 'H';
}

bool IsBlank(std::string_view row) {
  return row.find_first_not_of(' ') == std::string_view::npos;
}

// The lowest row that holds text, or 0 for a blank screen.
int LowestTextRow(const Screen& screen) {
  for (int row = Screen::kRows; row >= 1; --row) {
    if (!IsBlank(screen.RowText(row))) return row;
  }
  return 0;
}

// The part of `size` cells that shows `wanted` (1-based) in a window of
// `window` cells that showed from `first` so far: the least move.
int FollowInto(int first, int wanted, int window, int size) {
  if (window >= size) return 1;
  if (wanted < first) first = wanted;
  if (wanted > first + window - 1) first = wanted - window + 1;
  return std::clamp(first, 1, size - window + 1);
}

}  // namespace

void ScreenView::SetSize(int rows, int columns) {
  rows_ = rows > 0 ? rows : Screen::kRows;
  columns_ = columns > 0 ? columns : Screen::kColumns;
  width_ = std::min(columns_, static_cast<int>(Screen::kColumns));
}

void ScreenView::StartAt(int column) {
  wrap_pending_ = false;
  fresh_line_ = !(column >= 1 && column <= width_);
  cursor_line_ = 0;
  cursor_column_ = fresh_line_ ? 1 : column;
  extent_[0] = cursor_column_ - 1;  // the terminal's own text before it
}

void ScreenView::Resize(int rows, int columns) {
  const int old_width = width_;
  // The cell that the terminal's cursor stands on, in the row that holds it.
  int row = 0;
  int cell = 0;
  if (line_mode_ && cursor_line_ >= 0) {
    for (int r = 1; r <= std::min(last_row_, static_cast<int>(Screen::kRows)); ++r) {
      if (cursor_line_ >= LineOf(r) && cursor_line_ < LineOf(r) + Height(r)) {
        row = r;
        cell = (cursor_line_ - LineOf(r)) * old_width + cursor_column_ - 1;
      }
    }
  }
  SetSize(rows, columns);
  if (!line_mode_) {
    invalid_ = true;
    return;
  }
  if (row == 0 || width_ == old_width) return;
  const int sub = std::min(cell / width_, Height(row) - 1);
  cursor_line_ = LineOf(row) + sub;
  cursor_column_ = std::min(cell - sub * width_ + 1, width_);
  wrap_pending_ = true;  // not known: the next move starts from column 1
}

// On a terminal of 80 columns or more every row is one line.
int ScreenView::Height(int row) const {
  if (width_ == Screen::kColumns || row < 1 || row > Screen::kRows) return 1;
  return std::max(1, (extent_[row - 1] + width_ - 1) / width_);
}

int ScreenView::LineOf(int row) const {
  if (row <= 1 || width_ == Screen::kColumns) return row - 1;
  int line = 0;
  for (int above = 1; above < row; ++above) line += Height(above);
  return line;
}

// A terminal keeps only its last `rows_` lines on the screen; a row above
// them cannot be reached any more.
bool ScreenView::Reachable(int row) const {
  const int bottom = std::max(cursor_line_, LineOf(last_row_) + Height(last_row_) - 1);
  return LineOf(row) > bottom - rows_;
}

void ScreenView::Update(const Screen& screen, std::string& out, bool key_awaited) {
  const std::size_t start = out.size();
  if (screen.Clears() != clears_seen_) {
    clears_seen_ = screen.Clears();
    line_mode_ = false;
    invalid_ = true;
  }
  if (!line_mode_) FollowCursor(screen, key_awaited);
  Resync(screen, out);
  FollowScrolls(screen);
  if (line_mode_ && fresh_line_) {
    fresh_line_ = false;
    out.append(static_cast<std::size_t>(columns_), ' ');
    out += '\r';
  }
  const bool whole = moved_;
  moved_ = false;

  // Screen mode draws the rows the terminal shows; line mode draws the rows
  // it made so far and makes new ones only down to the cursor or the last text.
  int first = top_;
  int last = std::min(top_ + rows_ - 1, static_cast<int>(Screen::kRows));
  if (line_mode_) {
    first = 1;
    last = std::max({screen.Row(), last_row_, LowestTextRow(screen)});
    last = std::min(last, static_cast<int>(Screen::kRows));
  }
  for (int row = first; row <= last; ++row) DrawRow(screen, row, whole, out);

  // Line mode keeps the terminal's cursor on the model's row even while it
  // is hidden: the rows below it are made from there.
  if (key_awaited || line_mode_) {
    MoveTo(screen.Row(), std::min(screen.Column(), static_cast<int>(Screen::kColumns)), out);
  }

  if (out.size() != start) {
    drawn_ = true;
    if (cursor_shown_) out.insert(start, kHideCursor);
    cursor_shown_ = false;
  }
  if (key_awaited && !cursor_shown_) {
    out += kShowCursor;
    cursor_shown_ = true;
  }
}

void ScreenView::Leave(const Screen& screen, std::string& out) {
  if (!drawn_) return;
  if (!cursor_shown_) {
    out += kShowCursor;
    cursor_shown_ = true;
  }
  const int lowest = LowestTextRow(screen);
  const int below = lowest + 1;
  if (line_mode_) {
    if (lowest == 0 && last_row_ < 1) return;  // nothing of the run is on the terminal
    MoveTo(below, 1, out);
    return;
  }
  const int row = std::max(1, below - top_ + 1);
  if (row <= rows_) {
    AppendPlace(out, row, 1);
  } else {
    AppendPlace(out, rows_, 1);
    out += '\n';  // the terminal scrolls: the shell goes on under the last row
  }
  cursor_line_ = std::min(row, rows_);
  cursor_column_ = 1;
  wrap_pending_ = false;
}

void ScreenView::FollowCursor(const Screen& screen, bool sideways) {
  const int top = FollowInto(top_, screen.Row(), rows_, Screen::kRows);
  const int left = sideways ? FollowInto(left_, std::min(screen.Column(), static_cast<int>(Screen::kColumns)),
                                         columns_, Screen::kColumns)
                            : std::min(left_, std::max(1, Screen::kColumns - columns_ + 1));
  if (top != top_ || left != left_) moved_ = true;
  top_ = top;
  left_ = left;
}

void ScreenView::Resync(const Screen& screen, std::string& out) {
  if (!invalid_) return;
  invalid_ = false;
  moved_ = false;  // every row is drawn anew after the clear
  scrolls_seen_ = screen.Scrolls();
  wrap_pending_ = false;
  if (!line_mode_) {
    out += kClearAll;
    for (auto& row : shown_) row.fill(' ');
    cursor_line_ = 1;
    cursor_column_ = 1;
    return;
  }
  // The terminal's cursor row becomes the model's cursor row, not yet drawn;
  // the rows above stay as the terminal shows them.
  const int row = screen.Row();
  for (int above = 1; above <= Screen::kRows; ++above) {
    const std::string_view text = screen.RowText(above);
    if (above < row) {
      std::copy(text.begin(), text.end(), shown_[above - 1].begin());
      extent_[above - 1] = static_cast<int>(text.find_last_not_of(' ') + 1);
    } else {
      extent_[above - 1] = 0;
    }
  }
  last_row_ = row - 1;
  cursor_line_ = LineOf(row);
  cursor_column_ = 1;
}

void ScreenView::FollowScrolls(const Screen& screen) {
  const std::uint64_t scrolled = screen.Scrolls() - scrolls_seen_;
  scrolls_seen_ = screen.Scrolls();
  if (!line_mode_ || scrolled == 0) return;
  // The terminal's rows stay where they are; their model row numbers drop.
  // Rows that left the model before they were drawn come out blank, so that
  // the rows after them still land where they belong (a bound keeps a huge
  // count from becoming that many blank lines).
  const int shift = static_cast<int>(std::min<std::uint64_t>(scrolled, 1000));
  const int lines = LineOf(shift + 1);
  for (int row = 1; row <= Screen::kWindowRows; ++row) {
    const bool kept = row + shift <= Screen::kWindowRows;
    if (kept) {
      shown_[row - 1] = shown_[row - 1 + shift];
      extent_[row - 1] = extent_[row - 1 + shift];
    } else {
      shown_[row - 1].fill(' ');
      extent_[row - 1] = 0;
    }
  }
  cursor_line_ -= lines;
  last_row_ -= shift;
}

void ScreenView::DrawRow(const Screen& screen, int row, bool whole, std::string& out) {
  const std::string_view text = screen.RowText(row);
  const auto& shown = shown_[row - 1];
  // Most rows are as they were drawn: the quick answer first.
  const bool made = !line_mode_ || row <= last_row_;
  if (!whole && made && std::equal(text.begin(), text.end(), shown.begin())) return;
  if (line_mode_) {
    if (row > last_row_) {
      // A row the terminal does not have yet is made (blank) only for text.
      if (IsBlank(text)) return;
      MakeRowsTo(row, out);
    }
    if (!Reachable(row)) return;
  }
  // The cells the terminal can show: a window of the row in screen mode; in
  // line mode the lines the row covers, and any number more on the last row,
  // which grows by writing on (the terminal wraps).
  int low = 0;
  int high = Screen::kColumns;
  if (!line_mode_) {
    low = left_ - 1;
    high = std::min(high, low + columns_);
  } else if (row < last_row_) {
    high = std::min(high, Height(row) * width_);
  }
  int first = low;
  int last = high - 1;
  if (!whole) {
    while (first < high && text[first] == shown[first]) ++first;
    if (first == high) return;
    while (text[last] == shown[last]) --last;
  }
  if (line_mode_ && last >= Height(row) * width_) {
    // New lines come only from writing on from the last cell the row has.
    first = std::min(first, Height(row) * width_ - 1);
  }

  MoveTo(row, first + 1, out);
  for (int column = first; column <= last; ++column) {
    out += Cp437Utf8(static_cast<unsigned char>(text[column]));
  }
  std::copy(text.begin() + first, text.begin() + last + 1, shown_[row - 1].begin() + first);
  int column = last - low + 1;  // the terminal column of the last cell written
  const int lines_before = Height(row);
  if (line_mode_) {
    extent_[row - 1] = std::max(extent_[row - 1], last + 1);
    cursor_line_ = LineOf(row) + last / width_;
    column = last % width_ + 1;
  }
  // After the terminal's last column the cursor stays there, a wrap pending.
  wrap_pending_ = column == columns_;
  cursor_column_ = wrap_pending_ ? column : column + 1;
  // A line that the row has just wrapped onto may hold older text after it.
  if (line_mode_ && Height(row) > lines_before && !wrap_pending_) out += kEraseLine;
}

void ScreenView::MoveTo(int row, int column, std::string& out) {
  if (!line_mode_) {
    const int line = row - top_ + 1;
    const int at = std::clamp(column - left_ + 1, 1, columns_);
    if (line == cursor_line_ && at == cursor_column_ && !wrap_pending_) return;
    AppendPlace(out, line, at);
    cursor_line_ = line;
    cursor_column_ = at;
    wrap_pending_ = false;
    return;
  }
  // A cell past the lines the row covers is shown at the end of its last line.
  int sub = (column - 1) / width_;
  int at = (column - 1) % width_ + 1;
  if (sub >= Height(row)) {
    sub = Height(row) - 1;
    at = width_;
  }
  const int line = LineOf(row) + sub;
  if (line == cursor_line_ && at == cursor_column_ && !wrap_pending_) return;
  if (row > last_row_) MakeRowsTo(row, out);
  MoveToLine(line, out);
  if (at != cursor_column_ || wrap_pending_) {
    out += '\r';
    if (at > 1) AppendSequence(out, at - 1, 'C');
  }
  cursor_column_ = at;
  wrap_pending_ = false;
}

void ScreenView::MoveToLine(int line, std::string& out) {
  if (line < cursor_line_) AppendSequence(out, cursor_line_ - line, 'A');
  if (line > cursor_line_) AppendSequence(out, line - cursor_line_, 'B');
  if (line != cursor_line_) wrap_pending_ = false;
  cursor_line_ = line;
}

void ScreenView::MakeRowsTo(int row, std::string& out) {
  while (last_row_ < row) {
    const int made = last_row_ + 1;
    const bool kept = made >= 1 && made <= Screen::kRows;
    if (cursor_line_ == LineOf(made)) {
      // The terminal's cursor already stands on its line (at the start of
      // the run, or after a repaint): from the cursor on, the row is ours.
      if (!kept || extent_[made - 1] == 0) {
        out += '\r';
        cursor_column_ = 1;
      }
    } else {
      MoveToLine(LineOf(made) - 1, out);
      out += "\r\n";
      cursor_column_ = 1;
      if (kept) extent_[made - 1] = 0;
    }
    out += kEraseLine;
    cursor_line_ = LineOf(made);
    wrap_pending_ = false;
    if (kept) shown_[made - 1].fill(' ');
    last_row_ = made;
  }
}

}  // namespace textio
