/*
 * Checks an 80-column text screen of 25 rows, first on its own and then as the target of print
 * statements. The tests place the cursor, write text or end a line, and compare the cursor, the
 * row text and the scroll and clear counters with what is expected. Rows 1 to 24 scroll as a
 * window, while row 25 stands apart as the legend row. Column 81 stands for a full row whose wrap
 * is still pending. The last test works on the shared console, so it resets it before and after.
 */
#include "textio/console/screen.hpp"

#include <gtest/gtest.h>

#include <string>

#include "textio/console/console.hpp"
#include "textio/console/console_access.hpp"
#include "textio/format/print.hpp"
#include "textio/run/runerror.hpp"
#include "tests/error_of.hpp"

namespace textio {
namespace {

using testing_support::ErrorOf;

// Leading and inner blanks stay; a row of blanks only gives an empty string.
std::string Trimmed(std::string_view row) {
  const auto end = row.find_last_not_of(' ');
  return std::string(row.substr(0, end == std::string_view::npos ? 0 : end + 1));
}

// The wrap waits for the next character. Six characters from column 75 fill the row and leave the
// cursor at 81; a seventh goes to column 1 of row 4, leaving the cursor at 2. A line end at 81
// moves down once only.
TEST(Screen, WritesWrapAfterColumn80AndLineEndMakesNoEmptyRow) {
  struct Case {
    int column;       // where the write starts, on row 3
    int length;       // characters written
    bool line_end;    // a line end follows
    int row, column_after;
  } const cases[] = {
      {1, 79, false, 3, 80},  {1, 80, false, 3, 81}, {1, 80, true, 4, 1},
      {1, 81, false, 4, 2},   {75, 6, false, 3, 81}, {75, 7, false, 4, 2},
      {1, 160, false, 4, 81}, {1, 160, true, 5, 1},  {1, 0, true, 4, 1},
  };
  for (const Case& c : cases) {
    Screen screen;
    screen.MoveCursor(3, c.column);
    screen.Write(std::string(c.length, 'x'));
    if (c.line_end) screen.LineEnd();
    EXPECT_EQ(screen.Row(), c.row) << c.column << "+" << c.length;
    EXPECT_EQ(screen.Column(), c.column_after) << c.column << "+" << c.length;
  }
}

TEST(Screen, LineEndOnRow24ScrollsTheWindowAndKeepsRow25) {
  Screen screen;
  for (int row = 1; row <= 24; ++row) {
    screen.MoveCursor(row, 1);
    screen.Write("row " + std::to_string(row));
  }
  screen.MoveCursor(25, 1);
  screen.Write("legend row");
  screen.MoveCursor(24, 10);
  screen.LineEnd();
  EXPECT_EQ(screen.Scrolls(), 1u);
  EXPECT_EQ(Trimmed(screen.RowText(1)), "row 2");
  EXPECT_EQ(Trimmed(screen.RowText(23)), "row 24");
  EXPECT_EQ(Trimmed(screen.RowText(24)), "");
  EXPECT_EQ(Trimmed(screen.RowText(25)), "legend row");
  EXPECT_EQ(screen.Row(), 24);
  EXPECT_EQ(screen.Column(), 1);

  // A write that wraps on row 24 scrolls too.
  screen.MoveCursor(24, 80);
  // 'a' fills column 80 of row 24; 'b' needs a new row, so the scroll lifts 'a' to row 23.
  screen.Write("ab");
  EXPECT_EQ(screen.Scrolls(), 2u);
  EXPECT_EQ(screen.At(23, 80), 'a');
  EXPECT_EQ(Trimmed(screen.RowText(24)), "b");
  EXPECT_EQ(Trimmed(screen.RowText(25)), "legend row");
}

TEST(Screen, MoveCursorRefusesPlacesOffTheScreen) {
  struct Case {
    int row, column;
    bool legend_shown;
    int error;
  } const cases[] = {
      {25, 1, false, 0}, {25, 1, true, 5},  {24, 80, true, 0}, {1, 1, false, 0},
      {0, 5, false, 5},  {26, 5, false, 5}, {2, 0, false, 5},  {2, 81, false, 5},
      {-1, 1, false, 5}, {256, 1, false, 5}, {1, 256, false, 5},
  };
  for (const Case& c : cases) {
    Screen screen;
    if (c.legend_shown) screen.ToggleLegend();
    // No case uses row 7 or column 9, so a refused move that still shifted the cursor would show.
    screen.MoveCursor(7, 9);
    EXPECT_EQ(ErrorOf([&] { screen.MoveCursor(c.row, c.column); }), c.error)
        << c.row << "," << c.column;
    const bool moved = c.error == 0;
    EXPECT_EQ(screen.Row(), moved ? c.row : 7);
    EXPECT_EQ(screen.Column(), moved ? c.column : 9);
  }
}

TEST(Screen, ClearBlanksAllRowsAndHomesTheCursor) {
  Screen screen;
  // Row 25 is outside the scrolling window, yet a clear must blank it too.
  screen.MoveCursor(25, 70);
  screen.Write("bottom");
  screen.MoveCursor(12, 3);
  screen.Write("middle");
  screen.Clear();
  for (int row = 1; row <= Screen::kRows; ++row) EXPECT_EQ(Trimmed(screen.RowText(row)), "");
  EXPECT_EQ(screen.Row(), 1);
  EXPECT_EQ(screen.Column(), 1);
  EXPECT_EQ(screen.Clears(), 1u);
}

TEST(Screen, LegendToggleBlanksRow25) {
  Screen screen;
  screen.MoveCursor(25, 1);
  screen.Write("text");
  screen.ToggleLegend();
  EXPECT_TRUE(screen.LegendShown());
  EXPECT_EQ(Trimmed(screen.RowText(25)), "");
  screen.ToggleLegend();
  EXPECT_FALSE(screen.LegendShown());
}

// The console through output statements: zones, the fit check and line ends
// on an 80-column target.
TEST(ConsoleTarget, OutputStatementsFollowTheCursor) {
  ResetConsole();
  const Screen& screen = ConsoleScreen();
  EXPECT_EQ(Console().Width(), 80);

  MoveCursor(2, 1);
  Print(Console()).Text("YEAR", ItemEnd::kZone).Text("AREA", ItemEnd::kZone).Integer(7, ItemEnd::kLine);
  // Zones are 14 columns wide: AREA starts at column 15, and the number's sign blank takes column
  // 29, its digit column 30.
  EXPECT_EQ(Trimmed(screen.RowText(2)), "YEAR          AREA           7");
  EXPECT_EQ(screen.Row(), 3);

  // A zone move from column 60 ends the line instead of writing blanks.
  MoveCursor(5, 60);
  // After "x" the next zone would start at column 71 and run to 84, past the edge.
  Print(Console()).Text("x", ItemEnd::kZone);
  EXPECT_EQ(screen.Row(), 6);
  EXPECT_EQ(screen.Column(), 1);

  // A number that does not fit in the rest of the row starts the next one.
  MoveCursor(8, 76);
  // Columns 76 to 80 leave five places, but " 1234.5" needs seven.
  Print(Console()).Single(1234.5f, ItemEnd::kJoined);
  EXPECT_EQ(Trimmed(screen.RowText(8)), "");
  EXPECT_EQ(Trimmed(screen.RowText(9)), " 1234.5");

  // 80 characters and a line end: the cursor stands at column 81, then on the
  // next row, with no empty row between.
  MoveCursor(11, 1);
  Print(Console()).Text(std::string(80, '-'), ItemEnd::kJoined);
  // The console counts columns from 0, the screen from 1, so 80 here is the screen's 81.
  EXPECT_EQ(Console().Column(), 80);
  Print(Console()).Text("", ItemEnd::kLine);
  EXPECT_EQ(screen.Row(), 12);
  EXPECT_EQ(Console().Column(), 0);
  ResetConsole();
}

}  // namespace
}  // namespace textio
