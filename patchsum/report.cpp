#include "patchsum/report.hpp"

#include "textio/format/print.hpp"

namespace patchsum {

using textio::ItemEnd;
using textio::Load;
using textio::Print;
using textio::Store;

void WriteReportHead(textio::Target& report, SINGLE total_area) {
  Print(report).Text("TOTAL AREA =", ItemEnd::kZone).Single(total_area, ItemEnd::kLine);
  Print(report).Text("", ItemEnd::kLine);
  Print(report)
      .Text("YEAR", ItemEnd::kZone)
      .Text("AREA", ItemEnd::kZone)
      .Text("AREA/TOTAL", ItemEnd::kZone)
      .Text("      # FIRES", ItemEnd::kLine);
}

void WriteYear(textio::Target& report, const core::Year& year, SINGLE total_area) {
  Print(report)
      .Text(year.field1, ItemEnd::kZone)
      .Single(year.area, ItemEnd::kZone)
      .Single(Store(textio::Divide(Load(year.area), Load(total_area))), ItemEnd::kZone)
      .Integer(year.k, ItemEnd::kLine);
}

}  // namespace patchsum
