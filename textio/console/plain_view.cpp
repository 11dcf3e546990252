/*
 * Turns changes of the screen model into lines of UTF-8 text by comparing each row with the copy
 * kept in written_. Update first brings that copy and the remembered row numbers into step with
 * clears, scrolls and foreign output, and only then compares rows, ending with the cursor's row.
 * WriteRow either extends the open line or starts a new one, and Leave closes it.
 */
#include "textio/console/plain_view.hpp"

#include <algorithm>
#include <string_view>

#include "textio/console/cp437.hpp"

namespace textio {
namespace {

// A row's text to its last non-blank cell; on the cursor's row at least up
// to the cursor, so that a prompt's closing blanks come before the reply.
std::string_view RowToWrite(const Screen& screen, int row) {
  const std::string_view text = screen.RowText(row);
  // On a blank row the search gives npos, and npos + 1 wraps to 0, so the result is empty.
  std::size_t end = text.find_last_not_of(' ') + 1;
  if (row == screen.Row()) {
    // With "?" in column 1 and the cursor in column 3, two cells are kept instead of one; column
    // 81 gives all 80.
    end = std::max(end, static_cast<std::size_t>(std::min(screen.Column(), int{Screen::kColumns + 1}) - 1));
  }
  return text.substr(0, end);
}

void AppendCells(std::string_view cells, std::string& out) {
  for (const char c : cells) out += Cp437Utf8(static_cast<unsigned char>(c));
}

}  // namespace

void PlainView::Update(const Screen& screen, std::string& out, bool) {
  if (screen.Clears() != clears_seen_) {
    clears_seen_ = screen.Clears();
    for (auto& row : written_) row.clear();
    open_row_ = 0;
    last_row_ = 0;
  }
  FollowScrolls(screen);
  if (invalid_) {
    // The shell wrote meanwhile: the cursor's row starts again on a line of its own.
    invalid_ = false;
    line_open_ = false;
    open_row_ = 0;
    // Forgetting the row makes WriteRow write it in full even when its cells are unchanged.
    written_[screen.Row() - 1].clear();
  }
  for (int row = 1; row <= Screen::kRows; ++row) {
    if (row != screen.Row()) WriteRow(screen, row, out);
  }
  WriteRow(screen, screen.Row(), out);
}

void PlainView::WriteRow(const Screen& screen, int row, std::string& out) {
  const std::string_view text = RowToWrite(screen, row);
  std::string& written = written_[row - 1];
  if (text == written) return;
  if (text.empty()) {  // erased: nothing to show for it
    written.clear();
    return;
  }
  if (row == open_row_ && text.starts_with(written)) {
    AppendCells(text.substr(written.size()), out);
  } else {
    if (line_open_) out += "\r\n";
    if (last_row_ > 0 && row > last_row_) {
      // With row 3 written last and row 6 next, blank rows 4 and 5 give two empty lines.
      for (int blank = last_row_ + 1; blank < row; ++blank) {
        if (RowToWrite(screen, blank).empty()) out += "\r\n";
      }
    }
    AppendCells(text, out);
  }
  written.assign(text);
  open_row_ = row;
  line_open_ = true;
  last_row_ = row;
}

void PlainView::Leave(const Screen&, std::string& out) {
  if (line_open_) out += "\r\n";
  line_open_ = false;
  open_row_ = 0;
}

void PlainView::FollowScrolls(const Screen& screen) {
  const std::uint64_t scrolled = screen.Scrolls() - scrolls_seen_;
  scrolls_seen_ = screen.Scrolls();
  if (scrolled == 0) return;
  const int shift = static_cast<int>(std::min<std::uint64_t>(scrolled, Screen::kWindowRows));
  // Counting up from row 1 reads each source row before it is overwritten; a shift of 24 empties
  // them all.
  for (int row = 1; row <= Screen::kWindowRows; ++row) {
    written_[row - 1] = row + shift <= Screen::kWindowRows ? written_[row - 1 + shift] : std::string();
  }
  open_row_ = open_row_ > Screen::kWindowRows ? open_row_ : std::max(0, open_row_ - shift);
  last_row_ = last_row_ > Screen::kWindowRows ? last_row_ : std::max(0, last_row_ - shift);
}

}  // namespace textio
