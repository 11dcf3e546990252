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

}  // namespace
}  // namespace textio
