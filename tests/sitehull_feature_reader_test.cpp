// The texts a layer's year and coordinate columns may hold: which are taken
// and as what.
#include <gtest/gtest.h>

#include "sitehull/feature_reader.hpp"

namespace {

using sitehull::CoordinateOfText;
using sitehull::YearOfText;

TEST(YearOfText, WholeNumbersDatesAndDateTimes) {
  // Spaces around the text are dropped and leading zeros stay decimal, so "0012" is 12, not octal
  // 10.
  const std::pair<const char*, std::int64_t> taken[] = {
      {"1990", 1990},          {" 1990 ", 1990},        {"-44", -44},
      {"0012", 12},            {"1990-07-14", 1990},    {"1990/07/14", 1990},
      {"1990-07-14T10:30", 1990}, {"1990-07-14 10:30:00", 1990}, {"12345-01-31", 12345},
  };
  for (const auto& [text, year] : taken) EXPECT_EQ(YearOfText(text), year) << text;
  // Month and day are range-checked, both separators must match, and a date's year needs more than
  // two digits. "9999999999" is refused although 64 bits would hold it.
  for (const char* refused : {"", "19x0", "1990.5", "1990-07", "1990-13-01", "1990-07-32", "1990-07/14",
                              "90-07-14", "1990-07-14x", "14/07/1990", "1e3", "1990 AD", "9999999999"}) {
    EXPECT_FALSE(YearOfText(refused)) << refused;
  }
}

TEST(CoordinateOfText, WholeDecimalNumbersOnly) {
  // Compared exactly, with no tolerance: the text must give the literal's very double.
  EXPECT_EQ(CoordinateOfText(" 551234.56 "), 551234.56);
  EXPECT_EQ(CoordinateOfText("-122.419420"), -122.41942);
  EXPECT_EQ(CoordinateOfText("1e6"), 1e6);
  // strtod alone would take "0x10" as 16 and stop at 12.5 in "12.5m".
  for (const char* refused : {"", "north", "12,5", "12.5m", "0x10"}) EXPECT_FALSE(CoordinateOfText(refused)) << refused;
}

}  // namespace
