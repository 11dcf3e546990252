#pragma once
// A year's values in the tables' column order, shared by the outputs that
// write them: year, fires, area, share, rule, vertices (the programs'
// values), then exact_area, exact_vertices and legacy_hull_differs (the
// true hull's). The area and the share are named with their unit
// (area_acres or area_ha, share_fraction or share_percent), so they collide
// with no area that a GIS computes itself.
#include <array>
#include <string>
#include <string_view>
#include <variant>

#include "sitehull/sink.hpp"

namespace sitehull {

// A text is a CSV field or a JSON string; numbers are written alike, a
// stored float and a double each in its shortest exact text; a value that
// is not there (a share when the total gives none) is an empty CSV field
// and a JSON null.
using YearValue = std::variant<std::string_view, long long, float, double, bool, std::monostate>;

inline constexpr std::size_t kYearColumnCount = 9;

// The columns' names under `rules`.
std::array<std::string, kYearColumnCount> YearColumns(const Rules& rules);

std::array<YearValue, kYearColumnCount> YearValues(const YearView& year);

// The values other than texts as every table writes them: numbers in their
// shortest exact text, flags as true or false, a value that is not there as
// `none`. An output's visitor adds its own for texts.
struct NonTextValue {
  std::string& text;
  std::string_view none;
  void operator()(long long number) const;
  void operator()(float number) const;
  void operator()(double number) const;
  void operator()(bool truth) const { text += truth ? "true" : "false"; }
  void operator()(std::monostate) const { text += none; }
};

// A year's values as JSON members, without braces: "year": "1990",
// "fires": 4, "area_acres": 163.56749, "share_fraction": 1, "rule": "hull",
// "vertices": 4, "exact_area": 163.56749311294766, "exact_vertices": 4,
// "legacy_hull_differs": false.
void AppendYearMembers(std::string& text, const YearView& year, const Rules& rules);

}  // namespace sitehull
