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

bool IsBlank(std::string_view row) {
  return row.find_first_not_of(' ') == std::string_view::npos;
}

}  // namespace

void ScreenView::SetSize(int rows, int columns) {
  rows_ = rows > 0 ? rows : Screen::kRows;
  columns_ = columns > 0 ? columns : Screen::kColumns;
}

void ScreenView::Update(const Screen& screen, std::string& out) {
  const std::size_t start = out.size();
  Resync(screen, out);
  FollowScrolls(screen);

  // Screen mode draws the rows the terminal has; line mode draws the rows it
  // made so far and makes new ones only down to the cursor or the last text.
  int last = std::min(rows_, Screen::kRows);
  if (line_mode_) {
    last = std::max(screen.Row(), last_row_);
    for (int row = Screen::kRows; row > last; --row) {
      if (!IsBlank(screen.RowText(row))) {
        last = row;
        break;
      }
    }
    last = std::min(last, static_cast<int>(Screen::kRows));
  }
  for (int row = 1; row <= last; ++row) DrawRow(screen, row, out);

  const int row = line_mode_ ? screen.Row() : std::min(screen.Row(), rows_);
  const int column = std::min({screen.Column(), static_cast<int>(Screen::kColumns), columns_});
  MoveTo(row, column, out);

  if (out.size() != start) {
    out.insert(start, kHideCursor);
    out += kShowCursor;
  }
}

void ScreenView::Resync(const Screen& screen, std::string& out) {
  if (screen.Clears() != clears_seen_) {
    clears_seen_ = screen.Clears();
    line_mode_ = false;
    invalid_ = true;
  }
  if (!invalid_) return;
  invalid_ = false;
  scrolls_seen_ = screen.Scrolls();
  if (!line_mode_) {
    out += kClearAll;
    for (auto& row : shown_) row.fill(' ');
    cursor_row_ = 1;
    cursor_column_ = 1;
    wrap_pending_ = false;
    return;
  }
  // The terminal's cursor row becomes the model's cursor row, not yet drawn;
  // the rows above stay as the terminal shows them.
  const int row = screen.Row();
  for (int above = 1; above < row; ++above) {
    const std::string_view text = screen.RowText(above);
    std::copy(text.begin(), text.end(), shown_[above - 1].begin());
  }
  cursor_row_ = row;
  cursor_column_ = 1;
  wrap_pending_ = false;
  last_row_ = row - 1;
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
  for (int row = 1; row + shift <= Screen::kWindowRows; ++row) {
    shown_[row - 1] = shown_[row - 1 + shift];
  }
  cursor_row_ -= shift;
  last_row_ -= shift;
}

void ScreenView::DrawRow(const Screen& screen, int row, std::string& out) {
  const std::string_view text = screen.RowText(row);
  if (line_mode_ && row > last_row_) {
    // A row the terminal does not have yet is made (blank) only for text.
    if (IsBlank(text)) return;
    MoveToRow(row, out);
  }
  const auto& shown = shown_[row - 1];
  const int width = std::min(static_cast<int>(Screen::kColumns), columns_);
  if (std::equal(text.begin(), text.begin() + width, shown.begin())) return;
  int first = 0;
  while (first < width && text[first] == shown[first]) ++first;
  if (first == width) return;
  int last = width - 1;
  while (text[last] == shown[last]) --last;

  MoveTo(row, first + 1, out);
  for (int column = first; column <= last; ++column) {
    out += Cp437Utf8(static_cast<unsigned char>(text[column]));
  }
  std::copy(text.begin() + first, text.begin() + last + 1, shown_[row - 1].begin() + first);
  // After the terminal's last column the cursor stays there, a wrap pending.
  wrap_pending_ = last + 1 == columns_;
  cursor_column_ = wrap_pending_ ? last + 1 : last + 2;
}

void ScreenView::MoveTo(int row, int column, std::string& out) {
  if (row == cursor_row_ && column == cursor_column_ && !wrap_pending_) return;
  if (!line_mode_) {
    out += "\x1b[";
    out += std::to_string(row);
    out += ';';
    out += std::to_string(column);
    out += 'H';
  } else {
    MoveToRow(row, out);
    if (column != cursor_column_ || wrap_pending_) {
      out += '\r';
      if (column > 1) AppendSequence(out, column - 1, 'C');
    }
  }
  cursor_row_ = row;
  cursor_column_ = column;
  wrap_pending_ = false;
}

void ScreenView::MoveToRow(int row, std::string& out) {
  if (row <= last_row_) {
    if (row < cursor_row_) AppendSequence(out, cursor_row_ - row, 'A');
    if (row > cursor_row_) AppendSequence(out, row - cursor_row_, 'B');
    if (row != cursor_row_) wrap_pending_ = false;
    cursor_row_ = row;
    return;
  }
  auto make_row = [&](std::string_view move) {
    out += move;
    out += kEraseLine;
    ++last_row_;
    if (last_row_ >= 1 && last_row_ <= Screen::kRows) shown_[last_row_ - 1].fill(' ');
    cursor_row_ = last_row_;
    cursor_column_ = 1;
    wrap_pending_ = false;
  };
  if (cursor_row_ == last_row_ + 1) {
    make_row("\r");  // the terminal's cursor already stands on it
  } else if (cursor_row_ != last_row_) {
    MoveToRow(last_row_, out);
  }
  while (last_row_ < row) make_row("\r\n");
}

}  // namespace textio
