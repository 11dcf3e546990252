#pragma once
// What PATCHSUM writes: the total once, then one line per year record, each
// item in its print zone.
#include "core/sitefile.hpp"
#include "textio/arith/arith.hpp"
#include "textio/format/target.hpp"

namespace patchsum {

using textio::SINGLE;

// The total and the column heads: the report's first three lines.
void WriteReportHead(textio::Target& report, SINGLE total_area);

// A year's share of the total as the report's third column: area / total,
// a fraction, formed in Ext and stored once. A total of 0 raises 11 (6 when
// the area is 0 too).
SINGLE ShareOfTotal(SINGLE area, SINGLE total_area);

// One year: field 1 as text, the area, the share of the total and the
// number of fires. The items are written in order, so a share that fails
// (a total of 0) leaves the year and its area in the report.
void WriteYear(textio::Target& report, const core::YearResult& year, SINGLE total_area);

}  // namespace patchsum
