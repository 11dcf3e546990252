#include "textio/console/cp437.hpp"

#include <gtest/gtest.h>

namespace textio {
namespace {

TEST(Cp437, GlyphsRoundTripAndControlCodesHaveVisibleGlyphs) {
  for (int byte = 1; byte < 256; ++byte) {
    const char32_t glyph = Cp437ToUnicode(static_cast<unsigned char>(byte));
    EXPECT_GE(glyph, 0x20u) << byte;
    EXPECT_NE(glyph, 0x7Fu) << byte;
    EXPECT_EQ(UnicodeToCp437(glyph), byte) << byte;
  }
  EXPECT_EQ(Cp437Utf8(0), " ");
  EXPECT_EQ(Cp437Utf8('A'), "A");
  EXPECT_EQ(Cp437Utf8(1), "\xe2\x98\xba");
  EXPECT_EQ(Cp437Utf8(0x82), "\xc3\xa9");
  EXPECT_EQ(Cp437Utf8(0xff), "\xc2\xa0");
}

// The boundary between the cells and UTF-8 text: what a typed reply becomes,
// and how a piped one is shown.
TEST(Cp437, CellsAndUtf8Text) {
  struct Case {
    std::string_view cells;
    std::string_view text;
  } const both_ways[] = {
      {"caf\x82.rep", "caf\u00e9.rep"},
      {"\x9b\xe1\xfe", "\u00a2\u00df\u25a0"},
      {"a\x1a\x01z", "a\x1a\x01z"},  // control codes stay the bytes they are
  };
  for (const Case& c : both_ways) {
    EXPECT_EQ(CellsToUtf8(c.cells), c.text);
    EXPECT_EQ(Utf8ToCells(c.text), c.cells);
  }
  EXPECT_EQ(Utf8ToCells("x\u65e5y"), "x\xfey") << "a character the set lacks: the block";
  EXPECT_EQ(Utf8ToCells("\xe9t\xe9"), "\xe9t\xe9") << "bytes that are not UTF-8: one cell each";
  EXPECT_EQ(Utf8ToCells("\xc3"), "\xc3") << "a character cut short";
  EXPECT_EQ(Utf8ToCells("\xc0\xa9"), "\xc0\xa9") << "an overlong form";
}

}  // namespace
}  // namespace textio
