/*
 * Shows the run's results on the screen and writes them to the report. WriteReportHead goes first
 * and returns fresh running values, which the caller keeps and passes to WriteYear for each record
 * in turn.
 */
#include "hulrep/report.hpp"

#include "textio/console/console.hpp"
#include "textio/format/parsenumber.hpp"
#include "textio/format/print.hpp"

namespace hulrep {

using textio::Ext;
using textio::ItemEnd;
using textio::Load;
using textio::Print;
using textio::Store;

SINGLE ShareOfTotal(SINGLE area, SINGLE total_area) {
  // An area of 2.5 in a total of 10 gives 250 / 10 = 25.
  return Store(textio::Divide(Load(area) * Ext(100.0f), Load(total_area)));
}

RunningValues WriteReportHead(textio::Target& report, SINGLE total_area) {
  textio::MoveCursor(12, 15);
  Print(textio::Console()).Using("TOTAL AREA =   ####.##").Single(total_area, ItemEnd::kLine);
  Print(report).Using("TOTAL AREA = ####.##").Single(total_area, ItemEnd::kLine);
  Print(report).Text("", ItemEnd::kLine);
  Print(report).Text("YEAR   AREA  AREA% #FIRES", ItemEnd::kLine);
  return RunningValues{};
}

void WriteYear(textio::Target& report, RunningValues& running, const core::YearResult& record,
               SINGLE total_area) {
  const SINGLE area = record.area;
  running.area_sum = Store(Load(running.area_sum) + Load(area));
  running.fire_count = Store(Load(running.fire_count) + Ext(1));
  // Field 1 is text, so it is parsed to a number before the numeric picture can print it.
  const SINGLE year = Store(Ext(textio::ParseNumber(record.field1)));

  textio::Target& screen = textio::Console();
  textio::MoveCursor(14, 15);
  Print(screen).Using("DATE       =      ####").Single(year, ItemEnd::kLine);
  textio::MoveCursor(15, 15);
  Print(screen).Using("AREA       =   ####.##").Single(area, ItemEnd::kLine);
  textio::MoveCursor(16, 15);
  Print(screen).Using("AREA SUM   = ######.##").Single(running.area_sum, ItemEnd::kLine);
  // Row 16 again, at column 45: the count stands to the right of the area sum.
  textio::MoveCursor(16, 45);
  Print(screen).Using("No. of Fires ####").Single(running.fire_count, ItemEnd::kLine);

  // kJoined leaves the report line open, so the four items share one line, which only the kLine
  // after the fires ends.
  Print(report).Using("####").Single(year, ItemEnd::kJoined);
  Print(report).Using("####.##").Single(area, ItemEnd::kJoined);
  const SINGLE share = ShareOfTotal(area, total_area);
  Print(report).Using("####.##").Single(share, ItemEnd::kJoined);
  Print(report).Using("###").Integer(record.k, ItemEnd::kLine);
}

}  // namespace hulrep
