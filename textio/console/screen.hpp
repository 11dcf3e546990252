#pragma once
// The screen model: what the user sees, cell by cell.
//
// 25 rows by 80 columns of 8-bit cells (code page 437) and a cursor, rows and
// columns counted from 1. Rows 1 to 24 are the text window: a line end, or a
// write that wraps, on row 24 scrolls the window up by one row and leaves the
// cursor on row 24. Row 25 lies outside the window and never scrolls; a line
// end or a wrap on row 25 returns to its column 1 (no program writes there).
//
// The cursor column may be 81: that is where a write in column 80 leaves it.
// The next character written first moves to column 1 of the next row, so a
// line end right after 80 characters makes no empty row.
//
// The terminal is only a view of this model: it compares the cells with what
// it drew last, and uses the counts of scrolls and clears to know how far the
// picture moved since.
#include <array>
#include <cstdint>
#include <string_view>

namespace textio {

class Screen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;
  static constexpr int kWindowRows = 24;  // the text window is rows 1..24
  static constexpr int kLegendRow = 25;

  Screen();  // blank, cursor at 1,1, legend hidden, as at the start of a run

  // All 25 rows blank, cursor to 1,1.
  void Clear();

  // Moves the cursor to a row 1..24 (or 25 while the legend is hidden) and a
  // column 1..80. Any other position raises error 5 and leaves the cursor.
  void MoveCursor(int row, int column);

  // Puts the cursor anywhere on rows 1..25, columns 1..81, without checks;
  // for the reply editor, which returns to places it wrote before.
  void PlaceCursor(int row, int column);

  // Writes bytes at the cursor, each as one cell (control codes included: they
  // show as their glyphs). Wraps and scrolls as described above.
  void Write(std::string_view text);

  // The console's line end: column 1 of the next row, scrolling on row 24.
  void LineEnd();

  // Shows or hides the function-key legend on row 25. Its text is an empty
  // row: both ways row 25 is blanked.
  void ToggleLegend();
  bool LegendShown() const { return legend_shown_; }

  int Row() const { return row_; }
  int Column() const { return column_; }
  unsigned char At(int row, int column) const {
    return static_cast<unsigned char>(cells_[row - 1][column - 1]);
  }
  // The 80 cells of a row.
  std::string_view RowText(int row) const { return {cells_[row - 1].data(), kColumns}; }

  // How often the text window scrolled and the screen was cleared, since the
  // start: a view that remembers them knows how its picture moved.
  std::uint64_t Scrolls() const { return scrolls_; }
  std::uint64_t Clears() const { return clears_; }

 private:
  void NextRow();
  void BlankRow(int row);

  std::array<std::array<char, kColumns>, kRows> cells_;
  int row_ = 1;
  int column_ = 1;
  bool legend_shown_ = false;
  std::uint64_t scrolls_ = 0;
  std::uint64_t clears_ = 0;
};

}  // namespace textio
