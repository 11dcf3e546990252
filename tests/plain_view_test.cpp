// The model as plain lines for a terminal without control sequences: what
// goes out, update by update.
#include "textio/console/plain_view.hpp"

#include <gtest/gtest.h>

#include <string>

namespace textio {
namespace {

std::string Updated(PlainView& view, const Screen& screen) {
  std::string out;
  view.Update(screen, out, true);
  EXPECT_EQ(out.find('\x1b'), std::string::npos) << out;
  return out;
}

// A prompt and its reply on one line, typed characters written on; an
// edit inside the reply writes the row again on a line of its own.
TEST(PlainView, ADialogueComesAsLines) {
  Screen screen;
  PlainView view;
  screen.Write("NAME:   ");
  EXPECT_EQ(Updated(view, screen), "NAME:   ") << "the blanks before the cursor too";
  screen.Write("ab");
  EXPECT_EQ(Updated(view, screen), "ab");
  EXPECT_EQ(Updated(view, screen), "") << "nothing changed";
  screen.PlaceCursor(1, 10);
  screen.Write(" ");
  screen.PlaceCursor(1, 10);
  EXPECT_EQ(Updated(view, screen), "\r\nNAME:   a");
  screen.LineEnd();
  screen.LineEnd();
  screen.Write("Hello [a]");
  EXPECT_EQ(Updated(view, screen), "\r\n\r\nHello [a]") << "with the empty row between";
  std::string out;
  view.Leave(screen, out);
  EXPECT_EQ(out, "\r\n");
}

// A running display: each row that changed is a line again, the cursor's
// row last.
TEST(PlainView, ADisplayRewritesItsRowsAsLines) {
  Screen screen;
  PlainView view;
  screen.Clear();
  for (int year = 1990; year <= 1991; ++year) {
    screen.MoveCursor(14, 1);
    screen.Write("DATE = " + std::to_string(year));
    screen.MoveCursor(15, 1);
    screen.Write("AREA = 0.5");
    screen.LineEnd();
    Updated(view, screen);
  }
  screen.MoveCursor(14, 1);
  screen.Write("DATE = 1992");
  screen.MoveCursor(16, 1);
  EXPECT_EQ(Updated(view, screen), "\r\nDATE = 1992");
}

}  // namespace
}  // namespace textio
