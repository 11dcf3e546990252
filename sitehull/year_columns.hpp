#pragma once
// A year's values in the tables' column order, shared by the outputs that
// write them: year, fires, area, share, rule, vertices (the programs'
// values), then exact_area, exact_vertices and legacy_hull_differs (the
// true hull's).
#include <array>
#include <string>
#include <string_view>
#include <variant>

#include "sitehull/sink.hpp"

namespace sitehull {

// A text is a CSV field or a JSON string; numbers are written alike, a
// stored float and a double each in its shortest exact text.
using YearValue = std::variant<std::string_view, long long, float, double, bool>;

inline constexpr std::array<std::string_view, 9> kYearColumns = {
    "year", "fires", "area", "share", "rule", "vertices", "exact_area", "exact_vertices", "legacy_hull_differs"};

std::array<YearValue, kYearColumns.size()> YearValues(const YearView& year);

// A year's values as JSON members, without braces: "year": "1990",
// "fires": 4, "area": 163.56749, "share": 1, "rule": "hull", "vertices": 4,
// "exact_area": 163.56749311294766, "exact_vertices": 4,
// "legacy_hull_differs": false.
void AppendYearMembers(std::string& text, const YearView& year);

}  // namespace sitehull
