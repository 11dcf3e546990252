#include "textio/format/numtemplate.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <variant>

#include "tests/memory_target.hpp"
#include "textio/run/runerror.hpp"
#include "tests/error_of.hpp"

namespace textio {
namespace {

using testing::MemoryTarget;
using Value = std::variant<float, INTEGER>;

Decimal Expand(Value v) {
  return std::holds_alternative<float>(v) ? ExpandSingle(std::get<float>(v)) : ExpandInteger(std::get<INTEGER>(v));
}

std::string Render(std::string_view text, Value v) {
  MemoryTarget target;
  NumberTemplate(text).WriteNumber(target, Expand(v));
  return target.text();
}

using testing_support::ErrorOf;

struct Case {
  const char* number_template;
  Value value;
  const char* text;
};

TEST(NumberTemplate, WorkedRenderings) {
  const Case cases[] = {
      {"####.##", 3.14159f, "   3.14"},
      {"####.##", -3.14159f, "  -3.14"},
      {"####.##", 0.5f, "   0.50"},
      {"####.##", 0.001f, "   0.00"},
      {"####.##", -0.001f, "  -0.00"},
      {"####.##", 9.996f, "  10.00"},
      {"####.##", 1234.567f, "1234.57"},
      {"####.##", -999.5f, "-999.50"},
      {"####.##", 99999.0f, "%99999.00"},
      {"####.##", 123456.7f, "%123456.70"},
      {"####.##", 123456789.0f, "% 123.46E+06"},
      {"####", 1990.0f, "1990"},
      {"####", 1987.5f, "1988"},
      {"####", 85.0f, "  85"},
      {"###", INTEGER{7}, "  7"},
      {"###", INTEGER{1234}, "%1234"},
      {"TOTAL AREA =   ####.##", 1234.567f, "TOTAL AREA =   1234.57"},
      {"AREA       =   ####.##", 0.1f, "AREA       =      0.10"},
      {"AREA SUM   = ######.##", 123456.78f, "AREA SUM   = 123456.78"},
      {"No. of Fires ####", 2.0f, "No. of Fires    2"},
      {"DATE       =      ####", 2003.0f, "DATE       =      2003"},
  };
  for (const Case& c : cases) EXPECT_EQ(Render(c.number_template, c.value), c.text) << c.number_template;
}

// Half up on the 16-digit expansion, never on the binary value.
TEST(NumberTemplate, RoundsTheExpansionHalfUp) {
  const Case cases[] = {
      {"#.##", 2.675f, "2.67"},     // 2.67499995...
      {"###.##", -12.345f, "-12.35"},  // 12.3450002...
      {"#.##", 0.125f, "0.13"},     // exact in binary: the tie rounds up
      {"####", 0.5f, "   1"},
      {"####", 2.5f, "   3"},
  };
  for (const Case& c : cases) EXPECT_EQ(Render(c.number_template, c.value), c.text) << c.number_template;
}

TEST(NumberTemplate, ZeroAndValuesBelowOne) {
  const Case cases[] = {
      {"####", -0.4f, "  -0"},  // rounds to zero and keeps its sign
      {"####", 0.0f, "   0"},
      {"####", -0.0f, "   0"},
      {"####.##", 0.0f, "   0.00"},
      {"####.##", 0.0001f, "   0.00"},   // too small to round at all
      {"####.##", -0.0001f, "  -0.00"},
      {"####.##", 0.05f, "   0.05"},
      {"###", INTEGER{0}, "  0"},
      {"###", INTEGER{-5}, " -5"},
      {".##", 0.5f, ".50"},      // no free place for the "0"
      {"#.##", -0.5f, "-.50"},   // the sign takes the only place
      {"##.", 12.5f, "13."},
  };
  for (const Case& c : cases) EXPECT_EQ(Render(c.number_template, c.value), c.text) << c.number_template;
}

// Wider than the field by 1 to 4 places: whole after "%"; by 5 or more:
// exponent form after "%".
TEST(NumberTemplate, OverflowForms) {
  const Case cases[] = {
      {"####.##", 12345678.0f, "%12345678.00"},     // 4 places too wide
      {"####.##", -1234567.0f, "%-1234567.00"},     // 4, the sign included
      {"####.##", -12345678.0f, "%-123.46E+05"},    // 5
      {"####.##", 999998976.0f, "% 100.00E+07"},    // the rounding carries into the exponent
      {"####", 123456789.0f, "% 123E+06"},
      {"#", 500000.0f, "% 5E+05"},                  // one digit is always shown
      {".##", 123456.0f, "% .12E+06"},
      {"###", INTEGER{-999}, "%-999"},
      {"#####", INTEGER{-32768}, "%-32768"},
  };
  for (const Case& c : cases) EXPECT_EQ(Render(c.number_template, c.value), c.text) << c.number_template;
}

TEST(NumberTemplate, PositionCarriesFromItemToItem) {
  MemoryTarget target;
  NumberTemplate t("X##Y##Z");
  std::string seen;
  for (float v : {1.0f, 2.0f, 3.0f}) {
    t.WriteNumber(target, ExpandSingle(v));
    seen += target.text() + "|";
  }
  // The literal text up to the next field is written with each item; after
  // the last field the next item starts again at the beginning.
  EXPECT_EQ(seen, "X 1Y|X 1Y 2Z|X 1Y 2ZX 3Y|");

  MemoryTarget restart;
  NumberTemplate one("A#B");
  for (float v : {1.0f, 2.0f, 3.0f}) one.WriteNumber(restart, ExpandSingle(v));
  EXPECT_EQ(restart.text(), "A1BA2BA3B");
}

TEST(NumberTemplate, Errors) {
  {  // no field: all of the text is written, then error 5
    MemoryTarget target;
    NumberTemplate t("AREA = ..");
    EXPECT_EQ(ErrorOf([&] { t.WriteNumber(target, ExpandSingle(1.0f)); }), 5);
    EXPECT_EQ(target.text(), "AREA = ..");
  }
  {  // a string item reaches a numeric field: error 13 after the text before it
    MemoryTarget target;
    NumberTemplate t("AREA = ####");
    EXPECT_EQ(ErrorOf([&] { t.WriteString(target); }), 13);
    EXPECT_EQ(target.text(), "AREA = ");
  }
  {  // in a pending field nothing more is written
    MemoryTarget target;
    NumberTemplate t("## ##");
    t.WriteNumber(target, ExpandSingle(1.0f));
    EXPECT_EQ(ErrorOf([&] { t.WriteString(target); }), 13);
    EXPECT_EQ(target.text(), " 1 ");
  }
  {  // a string item in a template without a field
    MemoryTarget target;
    NumberTemplate t("TEXT");
    EXPECT_EQ(ErrorOf([&] { t.WriteString(target); }), 5);
    EXPECT_EQ(target.text(), "TEXT");
  }
}

}  // namespace
}  // namespace textio
