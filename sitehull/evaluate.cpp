#include "sitehull/evaluate.hpp"

#include <vector>

#include "core/hull.hpp"
#include "core/year.hpp"
#include "textio/run/runerror.hpp"

namespace sitehull {
namespace {

using textio::RunErrorRaised;
namespace err = textio::err;

// The points to evaluate, copied into `work` with the one slot after them
// that the hull's sentinel takes.
std::span<Point> Load(std::span<const Point> points, std::vector<Point>& work) {
  work.assign(points.begin(), points.end());
  work.emplace_back();
  return work;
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
  std::vector<Point> work, total_hull;
  Point scratch;
  SINGLE total_area = 0;
  try {
    total_area = core::TotalArea(Load(sites, work), sites.size(), scratch, rules.params);
    // The hull of all sites as the total's computation builds it.
    const std::size_t m = core::WrapHull(Load(sites, work), sites.size(), scratch);
    total_hull.assign(work.begin(), work.begin() + static_cast<std::ptrdiff_t>(m));
  } catch (const RunErrorRaised& error) {
    throw SiteFileError{source.SiteListPlace(),
                        "the total area of all sites: " + std::string(textio::ErrorMessage(error.number))};
  }
  sink.Sites(SiteSet{sites, total_hull, total_area});

  YearRecord record;
  std::vector<Point> shape;
  while (source.NextYear(record)) {
    YearView view;
    view.line = record.line;
    view.year = record.label;
    view.fires = static_cast<std::int64_t>(record.flagged.size());
    view.flagged = record.flagged;
    bool share_stage = false;
    try {
      core::YearOutcome outcome;
      view.area = core::EvaluateYear(Load(record.flagged, work), record.flagged.size(), scratch, rules.params,
                                     &outcome);
      share_stage = true;
      view.share = rules.Share(view.area, total_area);
      view.rule = outcome.rule;
      view.vertices = outcome.vertices;
      shape.assign(work.begin(), work.begin() + outcome.vertices);
    } catch (const RunErrorRaised& error) {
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
