#pragma once
// The screen model as plain lines, for a terminal that takes no control
// sequences (TERM=dumb): only the cells' characters, CR and LF go out.
//
// A row is written as a line of its own when it changed; the cursor's row is
// written last and left open, so that a prompt and the reply typed after it
// stand on one line: characters added at its end are written on, and any
// other change writes the row again on a new line. Rows that the model left
// blank between two rows written downwards come out as empty lines, so the
// dialogue keeps its spacing.
#include <array>
#include <cstdint>
#include <string>

#include "textio/console/screen.hpp"
#include "textio/console/view.hpp"

namespace textio {

class PlainView final : public View {
 public:
  void SetSize(int, int) override {}
  void Resize(int, int) override {}
  void StartAt(int) override {}
  bool Addresses() const override { return false; }

  void Update(const Screen& screen, std::string& out, bool key_awaited) override;
  void Leave(const Screen& screen, std::string& out) override;
  std::string Leaving(const Screen& screen) const override { return LeavingOfCopy(*this, screen); }
  void Invalidate() override { invalid_ = true; }
  bool MustCompose(const Screen& screen) const override {
    return screen.Scrolls() != scrolls_seen_ || screen.Row() == Screen::kWindowRows;
  }

 private:
  void FollowScrolls(const Screen& screen);
  void WriteRow(const Screen& screen, int row, std::string& out);

  std::array<std::string, Screen::kRows> written_;  // each row as last written
  int open_row_ = 0;     // the row whose line the terminal's cursor is on, 0 for none
  bool line_open_ = false;  // the terminal's cursor is not at the start of a line
  int last_row_ = 0;     // the row written last, for the empty rows below it
  bool invalid_ = false;
  std::uint64_t scrolls_seen_ = 0;
  std::uint64_t clears_seen_ = 0;
};

}  // namespace textio
