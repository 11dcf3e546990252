#include "sitehull/evaluate.hpp"

#include <vector>

#include "core/hull.hpp"
#include "core/year.hpp"
#include "textio/run/runerror.hpp"

namespace sitehull {
namespace {

using textio::RunErrorSignal;
namespace err = textio::err;

// The core's fixed work array: what a set of points is evaluated in, the
// rest of it (0, 0) as the programs leave it. Raises error 9 for more
// points than it holds.
void Load(std::span<const Point> points, core::PointArray& work) {
  work.Fill(Point{});
  for (std::size_t i = 0; i < points.size(); ++i) work(static_cast<int>(i) + 1) = points[i];
}

void CopyPoints(const core::PointArray& points, int count, std::vector<Point>& copy) {
  copy.clear();
  for (int i = 1; i <= count; ++i) copy.push_back(points(i));
}

std::string ShareErrorText(int number) {
  if (number == err::kDivisionByZero || number == err::kOverflow) {
    return "no share: the total area is 0 (fewer than three sites, or all on one line)";
  }
  return std::string(textio::ErrorMessage(number));
}

}  // namespace

void EvaluateYears(SiteSource& source, const Rules& rules, YearSink& sink) {
  const std::span<const Point> sites = source.Sites();
  const auto n = static_cast<INTEGER>(sites.size());
  core::PointArray work;
  Point scratch;
  std::vector<Point> total_hull;
  SINGLE total_area = 0;
  try {
    // The hull of all sites as the total's computation builds it.
    Load(sites, work);
    total_area = core::TotalArea(n, work, scratch, rules.params);
    Load(sites, work);
    CopyPoints(work, core::WrapHull(work, scratch, n), total_hull);
  } catch (const RunErrorSignal& error) {
    throw SiteFileError{1, "the total area of all sites: " + std::string(textio::ErrorMessage(error.number))};
  }
  sink.Sites(SiteSet{sites, total_hull, total_area});

  YearRecord record;
  std::vector<Point> shape;
  while (source.NextYear(record)) {
    YearView view;
    view.line = record.line;
    view.year = record.label;
    view.fires = static_cast<INTEGER>(record.flagged.size());
    view.flagged = record.flagged;
    bool share_stage = false;
    try {
      Load(record.flagged, work);
      core::YearOutcome outcome;
      view.area = core::EvaluateYear(view.fires, work, scratch, rules.params, &outcome);
      share_stage = true;
      view.share = rules.Share(view.area, total_area);
      view.rule = outcome.rule;
      view.vertices = outcome.vertices;
      CopyPoints(work, outcome.vertices, shape);
    } catch (const RunErrorSignal& error) {
      throw SiteFileError{record.line, "year record " + std::string(record.label) + ": " +
                                           (share_stage ? ShareErrorText(error.number)
                                                        : std::string(textio::ErrorMessage(error.number)))};
    }
    view.shape = shape;
    sink.Year(view);
  }
  sink.End();
}

}  // namespace sitehull
