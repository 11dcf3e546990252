#pragma once
// A year's values in the tables' column order, shared by the outputs that
// write them: year, fires, area, share, rule, vertices.
#include <array>
#include <string>
#include <string_view>
#include <variant>

#include "sitehull/sink.hpp"

namespace sitehull {

// A text is a CSV field or a JSON string; numbers are written alike.
using YearValue = std::variant<std::string_view, long long, float>;

inline constexpr std::array<std::string_view, 6> kYearColumns = {"year", "fires", "area", "share", "rule",
                                                                 "vertices"};

std::array<YearValue, 6> YearValues(const YearView& year);

// A year's values as JSON members, without braces: "year": "1990",
// "fires": 4, "area": 163.56749, "share": 1, "rule": "hull", "vertices": 4.
void AppendYearMembers(std::string& text, const YearView& year);

}  // namespace sitehull
