#pragma once
// A range of years asked for on the command line (--years 1950-1999). Year
// fields are text as written; a record is in the range when its field
// begins with a whole number in it (so "1957a" counts as 1957), and a field
// that begins with no number is in no range.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "sitehull/options.hpp"

namespace sitehull {

struct YearRange {
  std::int64_t from;
  std::int64_t to;

  bool Holds(std::string_view year) const;
  std::string Text() const;  // "1950-1999", or "1990" for one year
};

// The whole number a year field begins with, if it begins with one (up to
// 18 digits).
std::optional<std::int64_t> LeadingNumber(std::string_view field);

// "FROM-TO" or "YEAR", whole numbers with FROM <= TO; nothing for any other
// text.
std::optional<YearRange> ParseYearRange(std::string_view text);

// The range that --years gives, if any (the command line has checked it).
std::optional<YearRange> YearsOption(const OptionValues& options);

}  // namespace sitehull
