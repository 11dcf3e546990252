// --years FROM-TO: what a range is, and which year fields fall in it (the
// whole number a field begins with).
#include <gtest/gtest.h>

#include "sitehull/yearrange.hpp"

namespace {

TEST(SitehullYearRange, ParsesFromToOrOneYear) {
  const auto range = sitehull::ParseYearRange("1950-1999");
  ASSERT_TRUE(range);
  EXPECT_EQ(range->from, 1950);
  EXPECT_EQ(range->to, 1999);
  EXPECT_EQ(range->Text(), "1950-1999");
  const auto one = sitehull::ParseYearRange("0990");
  ASSERT_TRUE(one);
  EXPECT_EQ(one->Text(), "990");
  for (const char* bad : {"", "-", "1999-1950", "1950-", "-1999", "19x0", "1950-1999-2000", "1950 - 1999",
                          "+1950", "1234567890123456789"}) {
    EXPECT_FALSE(sitehull::ParseYearRange(bad)) << bad;
  }
}

TEST(SitehullYearRange, HoldsFieldsThatBeginWithANumberInIt) {
  const sitehull::YearRange range{1950, 1999};
  for (const char* in : {"1950", "1999", "1957a", "01960", "1970-71"}) EXPECT_TRUE(range.Holds(in)) << in;
  for (const char* out : {"1949", "2000", "a1957", "", "-1960", "19 60"}) EXPECT_FALSE(range.Holds(out)) << out;
}

}  // namespace
