/*
 * Parses year ranges and tests year fields against them, both through LeadingNumber, so range ends
 * and fields share one digit limit.
 */
#include "sitehull/yearrange.hpp"

#include <charconv>

namespace sitehull {

std::optional<std::int64_t> LeadingNumber(std::string_view field) {
  std::size_t digits = 0;
  while (digits < field.size() && field[digits] >= '0' && field[digits] <= '9') ++digits;
  // Eighteen digits stay below 2^63, so from_chars cannot overflow and its result goes unchecked;
  // leading zeros count towards the limit.
  if (digits == 0 || digits > 18) return std::nullopt;
  std::int64_t value = 0;
  std::from_chars(field.data(), field.data() + digits, value);
  return value;
}

bool YearRange::Holds(std::string_view year) const {
  const auto number = LeadingNumber(year);
  return number && *number >= from && *number <= to;
}

std::string YearRange::Text() const {
  return from == to ? std::to_string(from) : std::to_string(from) + "-" + std::to_string(to);
}

std::optional<YearRange> ParseYearRange(std::string_view text) {
  // A part is digits alone (leading zeros allowed), nothing before or after.
  const auto whole = [](std::string_view part) -> std::optional<std::int64_t> {
    // An empty part, as in "-1990", passes this test and is refused by LeadingNumber for having no
    // digits.
    if (part.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    return LeadingNumber(part);
  };
  const std::size_t dash = text.find('-');
  const auto from = whole(text.substr(0, dash));
  const auto to = dash == std::string_view::npos ? from : whole(text.substr(dash + 1));
  if (!from || !to || *from > *to) return std::nullopt;
  return YearRange{*from, *to};
}

// Returns nothing both when the option is absent and when its text is malformed.
std::optional<YearRange> YearsOption(const OptionValues& options) {
  const auto given = options.Find("--years");
  return given ? ParseYearRange(*given) : std::nullopt;
}

}  // namespace sitehull
