/*
 * Collects year records and draws them as one SVG picture once the last is in. ChartWriter passes
 * each record to Chart::Add, which keeps a shortened copy, and End calls Chart::Draw, since the
 * scales need the largest values and the sum over the whole record. Draw first gathers those
 * figures, builds the value axes from them, and then puts down grounds and grids before bars,
 * lines and labels, because later SVG elements cover earlier ones. Columns decides which records
 * share a stretch of the time axis, and the bars and lines all follow that one split.
 */
#include "sitehull/chart.hpp"

#include <algorithm>
#include <limits>

#include "sitehull/files.hpp"
#include "sitehull/text.hpp"
#include "sitehull/ticks.hpp"

namespace sitehull {
namespace {

// Colours.
constexpr const char* kAreaFill = "#f4a259";
constexpr const char* kExactStroke = "#3b3b3b";
constexpr const char* kFiresStroke = "#2b6cb0";
constexpr const char* kShareStroke = "#2f855a";
constexpr const char* kPlotFill = "#fbfaf7";
constexpr const char* kGrid = "#e2e0da";

// Sizes, in pixels: the plot's width grows with the record, up to a page's.
constexpr double kPixelsPerRecord = 10;
constexpr double kLeastPlotWidth = 560;
constexpr double kMostPlotWidth = 1200;
// At 2 pixels a column the widest plot, 1200, holds 600 columns; from the 601st record on, records
// share columns.
constexpr double kNarrowestColumn = 2;
constexpr double kWidestBar = 36;  // below this, a column stands for several records
constexpr double kLeft = 96, kRight = 76, kTop = 96;
constexpr double kAreaHeight = 260, kPlotGap = 34, kShareHeight = 120, kBottom = 62;
constexpr double kTickSize = 11, kAxisTitleSize = 12, kLabelGap = 8;

// The records a column stands for: [first, last).
struct Column {
  std::size_t first, last;
  double left, width;
};

// Splits the records evenly over the width. 1500 records on 1200 pixels have a pitch of 0.8, so
// 600 columns are made. The count never exceeds the number of records, so no column is empty.
std::vector<Column> Columns(std::size_t records, double left, double width) {
  const double pitch = width / static_cast<double>(records);
  const std::size_t count =
      pitch >= kNarrowestColumn ? records : static_cast<std::size_t>(width / kNarrowestColumn);
  std::vector<Column> columns;
  columns.reserve(count);
  const double column_width = width / static_cast<double>(count);
  for (std::size_t c = 0; c < count; ++c) {
    // Each column ends where the next begins, so every record falls in exactly one. With 1500
    // records in 600 columns, column 0 takes [0, 2) and column 1 takes [2, 5).
    columns.push_back(Column{c * records / count, (c + 1) * records / count,
                             left + static_cast<double>(c) * column_width, column_width});
  }
  return columns;
}

// The largest of a value over a column's records; NaN when none is known.
template <class Value>
double Largest(const std::vector<ChartYear>& years, const Column& column, Value value) {
  double largest = std::numeric_limits<double>::quiet_NaN();
  for (std::size_t i = column.first; i < column.last; ++i) {
    const double v = value(years[i]);
    // Written as !(v <= largest) because largest starts as NaN: every comparison with NaN is
    // false, so the first known value is taken, where v > largest would never accept one.
    if (!std::isnan(v) && !(v <= largest)) largest = v;
  }
  return largest;
}

// A vertical value axis: its ticks and the map from value to pixel row.
struct ValueAxis {
  // Y divides by ticks.top, so it has to be above 0.
  ValueTicks ticks;
  double top, height;
  // Values outside the axis (a negative share, which a degenerate total
  // gives) are drawn at its ends, inside the plot.
  double Y(double value) const { return top + height * (1 - std::clamp(value / ticks.top, 0.0, 1.0)); }
};

// A step line over the columns, broken where a column has no value.
template <class Value>
std::string StepLine(const std::vector<ChartYear>& years, const std::vector<Column>& columns,
                     const ValueAxis& axis, Value value) {
  std::string d;
  bool open = false;
  for (const Column& column : columns) {
    const double v = Largest(years, column, value);
    if (std::isnan(v)) {
      open = false;
      continue;
    }
    // The first column of a run moves to its left edge; later ones only go vertically to the new
    // value, as the pen already stands there. Two columns from 96, each 10 wide, give "M96
    // y1H106Vy2H116". A gap clears open, so the line restarts with a new M.
    d += (open ? "V" : "M" + Px(column.left) + ' ') + Px(axis.Y(v));
    d += "H" + Px(column.left + column.width);
    open = true;
  }
  return d;
}

void AxisTitle(SvgMarkup& svg, double x, double y, std::string_view title, const char* colour) {
  // The rotation is about the text's own anchor, so the title reads upwards and stays centred on
  // (x, y).
  svg.Text(x, y, kAxisTitleSize, title,
           " text-anchor=\"middle\" fill=\"" + std::string(colour) + "\" transform=\"rotate(-90 " + Px(x) + ' ' +
               Px(y) + ")\"");
}

// Grid lines across the plot and tick labels on one side.
void ValueGrid(SvgMarkup& svg, const ValueAxis& axis, double left, double width, bool labels_left,
               bool grid, const char* colour) {
  for (const double value : axis.ticks.values) {
    const double y = axis.Y(value);
    if (grid) svg.Line(left, y, left + width, y, " stroke=\"" + std::string(kGrid) + "\" stroke-width=\"1\"");
    // Labels stand 6 pixels outside the plot, and the baseline is 4 pixels below the grid line so
    // that the digits sit about level with it.
    const double x = labels_left ? left - 6 : left + width + 6;
    svg.Text(x, y + 4, kTickSize, GroupedText(value, axis.ticks.decimals),
             std::string(labels_left ? " text-anchor=\"end\"" : "") + " fill=\"" + colour + "\"");
  }
}

std::string LabelText(const ChartYear& year) { return year.label + (year.label_cut ? "\u2026" : ""); }

// The labelled records: a round step of records, on round years where the
// year fields begin with numbers, and none closer to the last than the gap.
std::vector<AxisLabel> YearLabels(const std::vector<ChartYear>& years, double left, double width,
                                  double picture_width) {
  const double pitch = width / static_cast<double>(years.size());
  double widest = 0;
  for (const ChartYear& year : years) widest = std::max(widest, TextWidth(LabelText(year), kTickSize));
  const std::size_t step = LabelStep(pitch, widest, kLabelGap);
  std::vector<AxisLabel> candidates;
  std::optional<std::int64_t> before;
  for (std::size_t i = 0; i < years.size(); ++i) {
    const auto number = LeadingNumber(years[i].label);
    // Two numbers are in one group when they divide to the same quotient. With a step of 5, 1994
    // gives 398 and 1995 gives 399, so 1995 is labelled; if the record jumps from 1993 to 1996,
    // 1996 is labelled instead. The step has to be at least 1.
    const auto group = [step](std::int64_t n) { return n / static_cast<std::int64_t>(step); };
    const bool round = i == 0 || (number && before ? group(*number) != group(*before)
                                                   : i % step == 0);
    // Kept for unlabelled records too, since the test compares each record with its direct
    // predecessor. If either has no number, the record's index decides.
    before = number;
    if (!round) continue;
    // The centre comes from the record's own pitch, not from its column, so a label stays in place
    // when columns hold several records.
    candidates.push_back(AxisLabel{i, left + (static_cast<double>(i) + 0.5) * pitch,
                                   TextWidth(LabelText(years[i]), kTickSize)});
  }
  return SpacedLabels(candidates, kLabelGap, 2, picture_width - 2);
}

}  // namespace

void Chart::Add(const YearView& year) {
  ChartYear kept;
  const std::size_t cut = Utf8Cut(year.year, kLabelBytes);
  kept.label = std::string(year.year.substr(0, cut));
  kept.label_cut = cut < year.year.size();
  kept.area = year.area;
  kept.exact_area = static_cast<float>(year.exact_area);
  // A year without a share adds 0, which leaves the cumulative line level there.
  kept.share_percent = year.share ? static_cast<float>(rules_.Percent(*year.share)) : 0.0f;
  // Capped before the narrowing, so a larger count becomes INT32_MAX instead of wrapping.
  kept.fires = static_cast<std::int32_t>(std::min<std::int64_t>(year.fires, INT32_MAX));
  years_.push_back(std::move(kept));
}

void Chart::Draw(std::string& text, SvgKind kind) const {
  const std::size_t n = years_.size();
  // 30 records would need 300 pixels and get 560, 100 get 1000, and 200 would need 2000 and get
  // 1200.
  const double plot_width =
      std::clamp(static_cast<double>(n) * kPixelsPerRecord, kLeastPlotWidth, kMostPlotWidth);
  const double width = kLeft + plot_width + kRight;
  // With the sizes above, the upper plot runs from 96 to 356 and the lower from 390 to 510, and
  // the picture is 572 high.
  const double area_top = kTop, share_top = kTop + kAreaHeight + kPlotGap;
  const double bottom = share_top + kShareHeight;
  const double height = bottom + kBottom;
  SvgMarkup svg(text);
  svg.Begin(width, height, kind);

  double most_area = 0, most_fires = 0, total_share = 0;
  bool any_exact = false;
  for (const ChartYear& year : years_) {
    most_area = std::max({most_area, static_cast<double>(year.area),
                          std::isnan(year.exact_area) ? 0.0 : static_cast<double>(year.exact_area)});
    any_exact = any_exact || !std::isnan(year.exact_area);
    most_fires = std::max(most_fires, static_cast<double>(year.fires));
    // Summed in the same order as the line drawn below, so the line's last value is the one this
    // axis was scaled for.
    total_share += year.share_percent;
  }
  const ValueAxis area{NiceTicks(most_area, false), area_top, kAreaHeight};
  const ValueAxis fires{NiceTicks(most_fires, true), area_top, kAreaHeight};
  const ValueAxis share{NiceTicks(total_share, false), share_top, kShareHeight};
  const std::string unit(rules_.area_symbol);

  // The title and the legend.
  svg.Text(kLeft, 26, 16,
           title_ + ": " + std::to_string(n) + (n == 1 ? " year record" : " year records"),
           " font-weight=\"bold\"");
  // Swatches with their labels, in rows that fit the picture's width.
  double legend_x = kLeft, legend_y = 54;
  const auto legend = [&](bool bar, const std::string& style, const std::string& label) {
    const double needed = 22 + TextWidth(label, kTickSize);
    // A row breaks only when it already holds an entry, so a label too long for any row does not
    // leave an empty one. Rows at 54, 72 and 90 fit above the plot's top at 96.
    if (legend_x > kLeft && legend_x + needed > width - 8) {
      legend_x = kLeft;
      legend_y += 18;
    }
    svg.Raw(bar ? "<rect x=\"" + Px(legend_x) + "\" y=\"" + Px(legend_y - 9) + "\" width=\"16\" height=\"10\"" +
                                 style + "/>\n"
                           : "<path d=\"M" + Px(legend_x) + ' ' + Px(legend_y - 4) + "h16\"" + style + "/>\n");
    svg.Text(legend_x + 22, legend_y, kTickSize, label);
    legend_x += needed + 14;
  };
  legend(true, " fill=\"" + std::string(kAreaFill) + "\"",
         "area, " + std::string(rules_.area_unit) + " (" + std::string(rules_.name) + " rules)");
  if (any_exact) {
    legend(false, " stroke=\"" + std::string(kExactStroke) + "\" stroke-width=\"1.5\" stroke-dasharray=\"4 2\"",
           "area of the true hull (exact, no minimum)");
  }
  legend(false, " stroke=\"" + std::string(kFiresStroke) + "\" stroke-width=\"1.5\"", "fires (right axis)");
  legend(false, " stroke=\"" + std::string(kShareStroke) + "\" stroke-width=\"2\"",
         "cumulative share, % of the total area");

  // The plots' grounds and value axes.
  for (const ValueAxis* axis : {&area, &share}) {
    svg.Rect(kLeft, axis->top, plot_width, axis->height,
             " fill=\"" + std::string(kPlotFill) + "\" stroke=\"#999\" stroke-width=\"0.8\"");
  }
  ValueGrid(svg, area, kLeft, plot_width, true, true, "#333");
  // No grid here: the area axis has already ruled this plot, and the two axes have their own
  // ticks.
  ValueGrid(svg, fires, kLeft, plot_width, false, false, kFiresStroke);
  ValueGrid(svg, share, kLeft, plot_width, true, true, "#333");
  AxisTitle(svg, 18, area_top + kAreaHeight / 2, "area (" + unit + ")", "#333");
  AxisTitle(svg, width - 14, area_top + kAreaHeight / 2, "fires", kFiresStroke);
  AxisTitle(svg, 18, share_top + kShareHeight / 2, "cumulative share (%)", kShareStroke);

  // Leaves before YearLabels, which divides the width by the number of records. The axes are
  // already drawn, and End is called here as well so that the picture is closed.
  if (n == 0) {
    svg.Text(kLeft + plot_width / 2, area_top + kAreaHeight / 2, 14, "no year records",
             " text-anchor=\"middle\" fill=\"#666\"");
    svg.End();
    return;
  }
  const std::vector<Column> columns = Columns(n, kLeft, plot_width);

  // The areas as bars, with a little room between wide ones.
  std::string bars;
  for (const Column& column : columns) {
    const double v = Largest(years_, column, [](const ChartYear& y) { return static_cast<double>(y.area); });
    // The negated test drops NaN along with zero and negative areas, none of which has a bar to
    // draw.
    if (!(v > 0)) continue;
    // A column of 10 pixels gets a bar of 7.5, set in by 1.25 on each side; a single record's
    // column of 560 gets 36. Below 4 pixels the bars touch.
    const double bar = column.width >= 4 ? std::min(column.width * 0.75, kWidestBar) : column.width;
    const double left = column.left + (column.width - bar) / 2;
    bars += "M" + Px(left) + ' ' + Px(area.Y(0)) + "V" + Px(area.Y(v)) + "H" + Px(left + bar) + "V" +
            Px(area.Y(0)) + "z";
  }
  if (!bars.empty()) svg.Path(bars, " class=\"area-bars\" fill=\"" + std::string(kAreaFill) + "\"");
  if (any_exact) {
    svg.Path(StepLine(years_, columns, area, [](const ChartYear& y) { return static_cast<double>(y.exact_area); }),
             " class=\"true-area\" fill=\"none\" stroke=\"" + std::string(kExactStroke) +
                 "\" stroke-width=\"1.5\" stroke-dasharray=\"4 2\"");
  }
  svg.Path(StepLine(years_, columns, fires, [](const ChartYear& y) { return static_cast<double>(y.fires); }),
           " fill=\"none\" stroke=\"" + std::string(kFiresStroke) + "\" stroke-width=\"1.5\"");

  // The cumulative share at the end of every column.
  std::string line = "M" + Px(kLeft) + ' ' + Px(share.Y(0));
  double sum = 0;
  for (const Column& column : columns) {
    // Every record is added, not the column's largest: shares of 10 and 15 in one column raise the
    // line by 25.
    for (std::size_t i = column.first; i < column.last; ++i) sum += years_[i].share_percent;
    line += "L" + Px(column.left + column.width) + ' ' + Px(share.Y(sum));
  }
  svg.Path(line, " fill=\"none\" stroke=\"" + std::string(kShareStroke) + "\" stroke-width=\"2\"");

  // The time axis: ticks under both plots, the labels under the lower one.
  const std::vector<AxisLabel> labels = YearLabels(years_, kLeft, plot_width, width);
  std::string ticks;
  for (const AxisLabel& label : labels) {
    // Each label gets two marks, "v5" being 5 pixels down from the foot of either plot.
    ticks += "M" + Px(label.centre) + ' ' + Px(area_top + kAreaHeight) + "v5M" + Px(label.centre) + ' ' +
             Px(bottom) + "v5";
  }
  svg.Path(ticks, " stroke=\"#333\" stroke-width=\"1\"");
  svg.Raw("<g class=\"year-labels\" text-anchor=\"middle\" font-size=\"" + Px(kTickSize) + "\">\n");
  for (const AxisLabel& label : labels) {
    // Raw markup takes the label as part of the document, so the input's text goes through XmlText
    // first.
    svg.Raw("<text x=\"" + Px(label.centre) + "\" y=\"" + Px(bottom + 18) + "\">" + XmlText(LabelText(years_[label.record])) +
            "</text>\n");
  }
  svg.Raw("</g>\n");
  std::string caption = "year records in file order";
  if (columns.size() < n) {
    // Adding half the column count rounds to the nearest whole number: 1500 records in 600 columns
    // give (1500 + 300) / 600 = 3.
    caption += "; a column is the largest of about " +
               std::to_string((n + columns.size() / 2) / columns.size()) + " records";
  }
  svg.Text(kLeft + plot_width / 2, bottom + 40, kTickSize, caption, " text-anchor=\"middle\" fill=\"#555\"");
  svg.End();
}

void ChartWriter::Year(const YearView& year) {
  chart_.Add(year);
}

void ChartWriter::End() {
  // Thrown before anything is drawn, so no picture is added to the output. Without a range, an
  // empty record is drawn with its notice instead.
  if (years_ && chart_.size() == 0) throw SinkError{"no year record in " + years_->Text()};
  chart_.Draw(out_.text(), SvgKind::kDocument);
}

std::unique_ptr<YearSink> MakeChartWriter(const SinkContext& context) {
  // The writer holds references to the output and the rules, so both have to outlive it. The range
  // goes along only for End's message; Year does not filter by it.
  return std::make_unique<ChartWriter>(context.out, context.rules, context.title, YearsOption(context.options));
}

}  // namespace sitehull
