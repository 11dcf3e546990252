/*
 * Writes the report in print zones: kZone moves on to the next column and kLine ends the line, so
 * the head and every year line up.
 */
#include "patchsum/report.hpp"

#include "textio/format/print.hpp"

namespace patchsum {

using textio::ItemEnd;
using textio::Load;
using textio::Print;
using textio::Store;

SINGLE ShareOfTotal(SINGLE area, SINGLE total_area) {
  return Store(textio::Divide(Load(area), Load(total_area)));
}

void WriteReportHead(textio::Target& report, SINGLE total_area) {
  Print(report).Text("TOTAL AREA =", ItemEnd::kZone).Single(total_area, ItemEnd::kLine);
  Print(report).Text("", ItemEnd::kLine);
  Print(report)
      .Text("YEAR", ItemEnd::kZone)
      .Text("AREA", ItemEnd::kZone)
      .Text("AREA/TOTAL", ItemEnd::kZone)
      .Text("      # FIRES", ItemEnd::kLine);
}

void WriteYear(textio::Target& report, const core::YearResult& year, SINGLE total_area) {
  // Each call in the chain completes before the next one's arguments are evaluated, so
  // ShareOfTotal divides only after the two items before it are printed.
  Print(report)
      .Text(year.field1, ItemEnd::kZone)
      .Single(year.area, ItemEnd::kZone)
      .Single(ShareOfTotal(year.area, total_area), ItemEnd::kZone)
      .Integer(year.k, ItemEnd::kLine);
}

}  // namespace patchsum
