/*
 * Checks a site file's records on their way to another sink and reports what it finds.
 * CheckingSink stands in front of the output: Sites looks for repeated places and measures the
 * coordinates, Year compares each legacy area with the exact one, and both then pass their
 * argument on unchanged. The measurements and the count of inexact years build up in members until
 * End turns them into a single precision finding, so Sites has to come before the years and End
 * after them.
 */
#include "sitehull/checks.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

#include "sitehull/message.hpp"

namespace sitehull {
namespace {

// A legacy area further than this from the exact one is a finding.
constexpr double kMostRelativeError = 0.001;

// A number for people: whole ones in full, others to six digits.
std::string Number(double value) {
  char text[48];
  // 1234567 prints in full, where six digits would give 1.23457e+06. Infinity equals its own floor
  // but fails the 1e15 bound, and NaN fails the first test, so both take the other branch.
  if (value == std::floor(value) && std::fabs(value) < 1e15) {
    std::snprintf(text, sizeof text, "%.0f", value);
  } else {
    std::snprintf(text, sizeof text, "%.6g", value);
  }
  return text;
}

std::string PointText(const WrittenPoint& p) { return Number(p.x) + " " + Number(p.y); }

// The distinct vertices of a closed outline, as the comparison counts them.
std::size_t Corners(std::span<const Point> outline) {
  // Works on a sorted copy because std::unique drops only neighbouring equals; an outline A B C A
  // counts 3.
  std::vector<Point> corners(outline.begin(), outline.end());
  std::sort(corners.begin(), corners.end(),
            [](const Point& a, const Point& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
  return static_cast<std::size_t>(std::unique(corners.begin(), corners.end()) - corners.begin());
}

// A round number at or below `value` on a grid of `step`.
double RoundDown(double value, double step) { return std::floor(value / step) * step; }

}  // namespace

std::unique_ptr<YearSink> MakeFindingListSink(const SinkContext& context) {
  return std::make_unique<FindingListSink>(context.out, context.input);
}

// The text checks may be null; each use tests for that and skips them.
CheckingSink::CheckingSink(YearSink& output, Findings& findings, const Rules& rules,
                           std::unique_ptr<TextChecks> text)
    : output_(output), findings_(findings), rules_(rules), text_(std::move(text)) {}

void CheckingSink::Sites(const SiteSet& sites) {
  const std::span<const WrittenPoint> written = sites.sites_as_written;
  if (text_) text_->CheckTo(written.size() + 1);  // the site list and its separator
  // Sites at one place: sorted by place, each repeat after its first.
  std::vector<std::size_t> order(written.size());
  std::iota(order.begin(), order.end(), 0);
  // Stability keeps equal places in file order, so the first of a group is its earliest site. If
  // sites 1, 3 and 5 coincide, 3 and 5 are both reported as repeats of 1.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return written[a].x != written[b].x ? written[a].x < written[b].x : written[a].y < written[b].y;
  });
  std::vector<std::pair<std::size_t, std::size_t>> repeats;  // (site, the earlier site it repeats)
  for (std::size_t i = 1, first = 0; i < order.size(); ++i) {
    if (written[order[i]] == written[order[first]]) {
      repeats.emplace_back(order[i], order[first]);
    } else {
      first = i;
    }
  }
  // Back from place order to file order, so the findings come out by site number.
  std::sort(repeats.begin(), repeats.end());
  for (const auto& [site, earlier] : repeats) {
    findings_.Add({site + 1,
                   "site " + std::to_string(site + 1) + " repeats site " + std::to_string(earlier + 1) + " (" +
                       PointText(written[site]) + ")",
                   "remove the repeat or correct its coordinates (the wrapping's ties take repeats as vertices)"});
  }
  if (!written.empty()) {
    // The lower left corner, the larger side of the bounding box and the largest absolute
    // coordinate are kept for AddPrecisionFinding.
    double high_x = written[0].x, high_y = written[0].y;
    low_x_ = high_x;
    low_y_ = high_y;
    for (const WrittenPoint& p : written) {
      low_x_ = std::min(low_x_, p.x);
      low_y_ = std::min(low_y_, p.y);
      high_x = std::max(high_x, p.x);
      high_y = std::max(high_y, p.y);
      largest_ = std::max({largest_, std::fabs(p.x), std::fabs(p.y)});
    }
    extent_ = std::max(high_x - low_x_, high_y - low_y_);
  }
  output_.Sites(sites);
}

void CheckingSink::Year(const YearView& year) {
  if (text_) text_->CheckTo(year.line);
  const std::string record = "year record " + Printable(year.year);
  const std::string unit(rules_.area_symbol);
  if (year.legacy_hull_differs) {
    const std::size_t legacy = Corners(year.shape);
    const std::size_t exact = year.exact_shape.size();
    // 5 distinct legacy vertices against 7 exact ones read "loses 2 vertices"; with as many or
    // more, the outline is only called another one.
    const std::string how = legacy < exact ? "loses " + std::to_string(exact - legacy) +
                                                 (exact - legacy == 1 ? " vertex" : " vertices") + " to the wrapping's ties"
                                           : "is another outline than the true hull";
    findings_.Add({year.line,
                   record + ": the legacy hull " + how + " (" + std::to_string(legacy) + " vertices for the true " +
                       std::to_string(exact) + "; area " + Number(year.area) + " " + unit + " for the true " +
                       Number(year.exact_area) + ")",
                   "the area stays the programs' (it depends on the order of the sites); exact_area is the true "
                   "hull's"});
  } else if (year.rule == core::YearRule::kHull && year.exact_area > 0) {
    const double off = std::fabs(year.area - year.exact_area) / year.exact_area;
    if (off > kMostRelativeError) {
      ++off_years_;
      // Strictly greater, so among equally bad years the first is the one named.
      if (off > worst_) {
        worst_ = off;
        worst_line_ = year.line;
        worst_year_ = Printable(year.year);
      }
    }
  }
  output_.Year(year);
}

void CheckingSink::AddPrecisionFinding() {
  if (off_years_ == 0) return;
  // A false origin on a round grid near the sites' lower left corner
  // leaves coordinates no larger than the sites' extent: only then does
  // the size of the coordinates explain the error.
  const double step = std::pow(10.0, std::floor(std::log10(std::max(extent_, 1.0))));
  const double origin_x = RoundDown(low_x_, step), origin_y = RoundDown(low_y_, step);
  // For an extent of 2500 the limit is 10000; with no larger coordinate, a false origin would gain
  // little and nothing is reported.
  if (largest_ <= 4 * std::max(extent_, 1.0)) return;
  findings_.Add({worst_line_,
                 "the coordinates are too large for the programs' 32-bit stored values: the legacy areas of " +
                     std::to_string(off_years_) + (off_years_ == 1 ? " year" : " years") +
                     " are more than 0.1 % off the exact ones (year record " + worst_year_ + " by " +
                     Number(100 * worst_) + " %)",
                 "subtract a false origin such as x " + Number(origin_x) + ", y " + Number(origin_y) +
                     " from every site, or read exact_area"});
}

void CheckingSink::End() {
  if (text_) text_->Finish();
  // Needs the totals of all years, and comes before the output's End so that its finding is
  // already added by then.
  AddPrecisionFinding();
  output_.End();
}

// Only the text checks are finished: the precision finding sums up a complete run, and the
// output's End is not called.
void CheckingSink::Abandon() {
  if (text_) text_->Finish();
}

}  // namespace sitehull
