#pragma once
// A year's values in the tables' column order, shared by the outputs that
// write them: year, fires, area, share, rule, vertices. The area and the
// share are named with their unit (area_acres or area_ha, share_fraction or
// share_percent), so they collide with no area that a GIS computes itself.
#include <array>
#include <string>
#include <string_view>
#include <variant>

#include "sitehull/sink.hpp"

namespace sitehull {

// A text is a CSV field or a JSON string; numbers are written alike.
using YearValue = std::variant<std::string_view, long long, float>;

// The columns' names under `rules`.
std::array<std::string, 6> YearColumns(const Rules& rules);

std::array<YearValue, 6> YearValues(const YearView& year);

// A year's values as JSON members, without braces: "year": "1990",
// "fires": 4, "area_acres": 163.56749, "share_fraction": 1, "rule": "hull",
// "vertices": 4.
void AppendYearMembers(std::string& text, const YearView& year, const Rules& rules);

}  // namespace sitehull
