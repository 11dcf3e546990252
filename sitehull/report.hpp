#pragma once
// The report: one HTML file that holds everything, to open in a browser or
// mail to a colleague: no network, no outside script, style sheet or font,
// the pictures inline as SVG. In order: a summary (the file, its sites and
// year records, the total area and its unit, the rules), the chart of the
// record, the map of all sites, the table of every year with the columns
// of `sitehull table` (sorted by a click on a heading, with a few lines of
// script; plain HTML without it), and every year's map in groups by decade,
// each group closed until it is opened, so a browser draws a decade's maps
// only then. A print style sheet gives the page legibly on paper. The page
// is well-formed XML as well, for the tools that read that.
//
// The table's rows and the years' maps are set aside in nameless
// temporary files as the years come, and the chart keeps a few numbers a
// year: the report holds no more than the record's years in memory.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sitehull/chart.hpp"
#include "sitehull/maps.hpp"
#include "sitehull/sink.hpp"
#include "sitehull/spool.hpp"
#include "sitehull/yearrange.hpp"

namespace sitehull {

class ReportWriter final : public YearSink {
 public:
  // `years`: the range that --years reads the input in (the source gives
  // the records in it alone), for the summary and the message when none is.
  ReportWriter(Output& out, const Rules& rules, std::string title, std::optional<YearRange> years);
  void Sites(const SiteSet& sites) override;
  void Year(const YearView& year) override;
  // Writes the whole page; throws SinkError when a range was asked for and
  // no record is in it.
  void End() override;

 private:
  void AddRow(const YearView& year);
  // `shown`: the year field as Shortened names it.
  void AddPanel(const YearView& year, const std::string& shown);
  void CloseGroup();
  void WriteHead();
  void WriteSummary();
  void WriteMap();

  Output& out_;
  const Rules& rules_;
  std::string title_;
  std::optional<YearRange> years_;
  Chart chart_;
  Spool rows_;
  Spool groups_;
  std::vector<Point> sites_;
  std::vector<Point> total_hull_;
  SINGLE total_area_ = 0;
  MapFrame panel_map_{};
  // The record's totals, for the summary.
  std::size_t records_ = 0;
  double area_sum_ = 0;
  long long fires_sum_ = 0;
  std::size_t hulls_differ_ = 0;
  std::string first_year_, last_year_;
  // The group of years being filled: its decade (none for records before
  // the first year that begins with a number), its maps and its count.
  std::optional<std::int64_t> group_decade_;
  std::string group_;
  std::size_t group_count_ = 0;
  std::string group_first_, group_last_;
};

// The report command's writer; --years, an input option, chooses a range.
std::unique_ptr<YearSink> MakeReportWriter(const SinkContext& context);

}  // namespace sitehull
