#include "textio/format/print.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/memory_target.hpp"
#include "textio/format/parsenumber.hpp"
#include "textio/run/runerror.hpp"
#include "tests/error_of.hpp"

namespace textio {
namespace {

using testing::MemoryTarget;
constexpr int kFile = MemoryTarget::kChannelWidth;
constexpr int kConsole = MemoryTarget::kConsoleWidth;

std::string Blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

using testing_support::ErrorOf;

TEST(Print, ItemTextWithoutTemplate) {
  MemoryTarget t(kFile);
  Print(t).Single(12.5f, ItemEnd::kJoined).Integer(-7, ItemEnd::kJoined).Text("ab", ItemEnd::kJoined);
  Print(t).Integer(5, ItemEnd::kLine);  // the blank is written at the end of a line too
  Print(t).Single(Store(Ext(ParseNumber("0.1"))), ItemEnd::kLine);
  EXPECT_EQ(t.text(), " 12.5 -7 ab 5 \n .1 \n");
}

TEST(Print, FileZones) {
  struct Case {
    std::function<void(MemoryTarget&)> statement;
    std::string text;
  };
  const Case cases[] = {
      {[](MemoryTarget& t) {
         Print(t).Text("YEAR", ItemEnd::kZone).Text("AREA", ItemEnd::kZone).Text("AREA/TOTAL", ItemEnd::kZone)
             .Text("      # FIRES", ItemEnd::kLine);
       },
       "YEAR" + Blanks(10) + "AREA" + Blanks(10) + "AREA/TOTAL" + Blanks(4) + "      # FIRES\n"},
      {[](MemoryTarget& t) { Print(t).Text("TOTAL AREA =", ItemEnd::kZone).Single(1234.5f, ItemEnd::kLine); },
       "TOTAL AREA =" + Blanks(2) + " 1234.5 \n"},
      // The number's blank stands in column 28, a zone boundary: a whole empty zone follows.
      {[](MemoryTarget& t) {
         Print(t).Text(Blanks(25), ItemEnd::kJoined).Integer(5, ItemEnd::kZone).Text("X", ItemEnd::kLine);
       },
       Blanks(25) + " 5 " + Blanks(14) + "X\n"},
      // In a file the zones go on past column 80.
      {[](MemoryTarget& t) {
         Print p(t);
         for (int i = 0; i < 7; ++i) p.Text("A", ItemEnd::kZone);
       },
       [] {
         std::string s;
         for (int i = 0; i < 7; ++i) s += "A" + Blanks(13);
         return s;
       }()},
      // A statement that does not end its line leaves the column for the next one.
      {[](MemoryTarget& t) {
         Print(t).Text("A", ItemEnd::kJoined);
         Print(t).Text("B", ItemEnd::kZone).Text("C", ItemEnd::kJoined);
       },
       "AB" + Blanks(12) + "C"},
      // No fit check on a file: a long line just goes on.
      {[](MemoryTarget& t) { Print(t).Text(Blanks(250), ItemEnd::kJoined).Single(12.5f, ItemEnd::kJoined); },
       Blanks(250) + " 12.5 "},
  };
  for (const Case& c : cases) {
    MemoryTarget t(kFile);
    c.statement(t);
    EXPECT_EQ(t.text(), c.text);
  }
}

TEST(Print, ConsoleZonesAndFit) {
  struct Case {
    std::function<void(MemoryTarget&)> statement;
    std::string text;
  };
  const Case cases[] = {
      // Zones begin at columns 1, 15, 29, 43 and 57; a move from 57 on ends the line.
      {[](MemoryTarget& t) {
         Print p(t);
         for (int i = 0; i < 6; ++i) p.Text("A", ItemEnd::kZone);
       },
       "A" + Blanks(13) + "A" + Blanks(13) + "A" + Blanks(13) + "A" + Blanks(13) + "A\nA" + Blanks(13)},
      // A zone move with the cursor at column 60 ends the line.
      {[](MemoryTarget& t) { Print(t).Text(Blanks(59), ItemEnd::kZone).Text("X", ItemEnd::kJoined); },
       Blanks(59) + "\nX"},
      // The last zone move that still writes blanks: from column 56 to 57.
      {[](MemoryTarget& t) { Print(t).Text(Blanks(55), ItemEnd::kZone).Text("X", ItemEnd::kJoined); },
       Blanks(56) + "X"},
      // An item longer than the rest of a begun line starts a new one ...
      {[](MemoryTarget& t) { Print(t).Text(Blanks(75), ItemEnd::kJoined).Single(12.5f, ItemEnd::kJoined); },
       Blanks(75) + "\n 12.5 "},
      // ... one that fits exactly does not, and the next item then needs a new line.
      {[](MemoryTarget& t) {
         Print(t).Text(Blanks(74), ItemEnd::kJoined).Single(12.5f, ItemEnd::kJoined).Text("X", ItemEnd::kJoined);
       },
       Blanks(74) + " 12.5 \nX"},
      // At column 0 nothing moves; the console wraps the long text itself.
      {[](MemoryTarget& t) { Print(t).Text(std::string(85, 'x'), ItemEnd::kJoined); },
       std::string(80, 'x') + "\n" + std::string(5, 'x')},
      // Templated items have no fit check.
      {[](MemoryTarget& t) { Print(t).Text(Blanks(78), ItemEnd::kJoined).Using("####").Single(1990, ItemEnd::kJoined); },
       Blanks(78) + "19\n90"},
  };
  for (const Case& c : cases) {
    MemoryTarget t(kConsole);
    c.statement(t);
    EXPECT_EQ(t.text(), c.text);
  }
}

// Every place a console zone move can start from: the zones begin at
// columns 1, 15, 29, 43 and 57, and a move from column 57 or later (56 or
// more characters on the line) ends the line instead.
TEST(Print, ConsoleZoneMoveFromEveryColumn) {
  for (int written = 0; written <= kConsole; ++written) {
    SCOPED_TRACE(written);
    MemoryTarget t(kConsole);
    Print(t).Text(Blanks(written), ItemEnd::kZone).Text("X", ItemEnd::kJoined);
    const std::string expected = written < 56 ? Blanks((written / 14 + 1) * 14) + "X"
                                              : Blanks(written) + "\nX";
    EXPECT_EQ(t.text(), expected);
  }
}

TEST(Print, TemplatedItems) {
  MemoryTarget t(kFile);
  Print(t).Using("####").Single(1990.0f, ItemEnd::kJoined);
  Print(t).Using("####.##").Single(12.5f, ItemEnd::kJoined);
  Print(t).Using("####.##").Single(25.0f, ItemEnd::kJoined);
  Print(t).Using("###").Integer(7, ItemEnd::kLine);
  Print(t).Using("####").Single(1990.0f, ItemEnd::kZone).Single(85.0f, ItemEnd::kLine);
  // The template lives for one statement: the next one is in free format.
  Print(t).Single(85.0f, ItemEnd::kLine);
  EXPECT_EQ(t.text(), "1990  12.50  25.00  7\n1990" + Blanks(10) + "  85\n 85 \n");
}

TEST(Print, ErrorsAbandonTheStatement) {
  {
    MemoryTarget t(kFile);
    EXPECT_EQ(ErrorOf([&] { Print(t).Text("A", ItemEnd::kJoined).Using("TEXT").Single(1.0f, ItemEnd::kLine); }), 5);
    EXPECT_EQ(t.text(), "ATEXT");  // written text stays; the line is not ended
  }
  {
    MemoryTarget t(kFile);
    EXPECT_EQ(ErrorOf([&] { Print(t).Using("## ##").Single(1.0f, ItemEnd::kJoined).Text("x", ItemEnd::kLine); }), 13);
    EXPECT_EQ(t.text(), " 1 ");
  }
  {
    MemoryTarget t(kFile);
    EXPECT_EQ(ErrorOf([&] { Print(t).Using("N ###").Text("x", ItemEnd::kLine); }), 13);
    EXPECT_EQ(t.text(), "N ");
  }
}

}  // namespace
}  // namespace textio
