#pragma once
// What HULREP shows and writes: the total once, then for every year record
// four screen lines and one line of the report file.
#include <string_view>

#include "core/sitefile.hpp"
#include "textio/arith/arith.hpp"
#include "textio/format/target.hpp"

namespace hulrep {

using textio::INTEGER;
using textio::SINGLE;

// The values that run through the whole year loop.
struct RunningValues {
  // AreaSum: the areas of the years evaluated, minimums included, one
  // rounding to SINGLE per addition.
  SINGLE area_sum = 0;
  // FireCount: starts at 1 and is raised before it is shown, so one more
  // than the years evaluated so far (not the year's fires, K).
  SINGLE fire_count = 1;
};

// A year's share of the total as the report's AREA% column: area x 100 /
// total, the 32-bit constant 100 entering exactly, formed in Ext and stored
// once. A total of 0 raises 11 (6 when the area is 0 too).
SINGLE ShareOfTotal(SINGLE area, SINGLE total_area);

// The total on the screen (row 12) and the report's first three lines.
RunningValues WriteReportHead(textio::Target& report, SINGLE total_area);

// One year: the running values, the four screen lines (rows 14 to 16) and
// the year's line of the report. The share fails with the division's error
// when the total is 0, after the year and its area are written.
void WriteYear(textio::Target& report, RunningValues& running, const core::YearResult& year,
               SINGLE total_area);

}  // namespace hulrep
