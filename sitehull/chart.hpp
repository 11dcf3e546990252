#pragma once
// The record as a time series: every year's area (bars, against the left
// axis in the area unit), its fires (a step line, against the right axis),
// the area of its true hull (exact, without the minimums: a dashed step
// line on the area axis, so that where the legacy value departs shows),
// and beneath, the cumulative share (the shares summed from the first
// record drawn, in percent of the total area). The time axis
// holds the year records in file order, one column each, labelled with
// their year fields wherever a label fits without touching its neighbours.
// With more records than the plot has room for, a column stands for a run
// of records and shows the largest of their values.
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sitehull/sink.hpp"
#include "sitehull/svgmarkup.hpp"
#include "sitehull/yearrange.hpp"

namespace sitehull {

// What the chart keeps of a year: little enough that a long record fits.
struct ChartYear {
  std::string label;        // the year field's first characters, at most kLabelBytes
  bool label_cut;           // the field was longer
  float area;
  float exact_area;         // of the true hull; NaN when not known
  float share_percent;
  std::int32_t fires;
};

class Chart {
 public:
  // Short enough to stay inside a string's own storage.
  static constexpr std::size_t kLabelBytes = 15;

  Chart(const Rules& rules, std::string title) : rules_(rules), title_(std::move(title)) {}
  void Add(const YearView& year);
  std::size_t size() const { return years_.size(); }
  // Appends the picture, as a document of its own or for an HTML page.
  void Draw(std::string& text, SvgKind kind) const;

 private:
  const Rules& rules_;
  std::string title_;
  std::vector<ChartYear> years_;
};

// `sitehull chart`: the chart of every year record it is given. `years` is
// the range that --years reads the input in (the source gives the records
// in it alone), for the message when none is.
class ChartWriter final : public YearSink {
 public:
  ChartWriter(Output& out, const Rules& rules, std::string title, std::optional<YearRange> years)
      : out_(out), chart_(rules, std::move(title)), years_(years) {}
  void Sites(const SiteSet&) override {}
  void Year(const YearView& year) override;
  // Draws the chart; throws SinkError when a range was asked for and no
  // record is in it.
  void End() override;

 private:
  Output& out_;
  Chart chart_;
  std::optional<YearRange> years_;
};

// The chart command's writer; --years, an input option, chooses the range.
std::unique_ptr<YearSink> MakeChartWriter(const SinkContext& context);

}  // namespace sitehull
