/*
 * Keeps the cells and the cursor, and counts scrolls and clears so that a view can follow them.
 * Write and LineEnd both advance through NextRow, the one place where the window scrolls.
 */
#include "textio/console/screen.hpp"

#include <algorithm>

#include "textio/run/runerror.hpp"

namespace textio {

Screen::Screen() {
  for (auto& row : cells_) row.fill(' ');
}

void Screen::Clear() {
  for (auto& row : cells_) row.fill(' ');
  row_ = 1;
  column_ = 1;
  ++clears_;
}

void Screen::MoveCursor(int row, int column) {
  const int last_row = legend_shown_ ? kWindowRows : kRows;
  if (row < 1 || row > last_row || column < 1 || column > kColumns) RunError(err::kIllegalFunctionCall);
  row_ = row;
  column_ = column;
}

void Screen::PlaceCursor(int row, int column) {
  row_ = std::clamp(row, 1, kRows);
  column_ = std::clamp(column, 1, kColumns + 1);
}

void Screen::Write(std::string_view text) {
  for (char c : text) {
    // The wrap waits for the next character: 80 characters from column 1 leave the cursor at 81 on
    // the same row.
    if (column_ > kColumns) NextRow();
    cells_[row_ - 1][column_ - 1] = c;
    ++column_;
  }
}

void Screen::LineEnd() { NextRow(); }

void Screen::ToggleLegend() {
  legend_shown_ = !legend_shown_;
  BlankRow(kLegendRow);
}

void Screen::NextRow() {
  column_ = 1;
  if (row_ < kWindowRows) {
    ++row_;
  } else if (row_ == kWindowRows) {
    // The copy runs forward to a lower row, so each row is read before it is overwritten.
    std::copy(cells_.begin() + 1, cells_.begin() + kWindowRows, cells_.begin());
    BlankRow(kWindowRows);
    ++scrolls_;
  }
}

void Screen::BlankRow(int row) { cells_[row - 1].fill(' '); }

}  // namespace textio
