#include "sitehull/evaluate.hpp"

#include <vector>

#include "core/hull.hpp"
#include "core/year.hpp"
#include "sitehull/exact_hull.hpp"
#include "sitehull/findings.hpp"
#include "sitehull/message.hpp"
#include "sitehull/legacy_hull.hpp"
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

std::string NoShareText(int number) {
  if (number == err::kDivisionByZero || number == err::kOverflow) {
    return "the total area is 0, or too close to 0 for the share (fewer than three sites, or all on one line)";
  }
  return std::string(textio::ErrorMessage(number));
}

// The true hull of all sites and of each year's, beside the legacy ones.
class TrueHulls {
 public:
  // The sites as the source stores them and as written; a source without
  // the written values has its stored ones taken as written.
  void SetSites(std::span<const Point> stored, std::span<const WrittenPoint> written) {
    stored_ = stored;
    written_.assign(written.begin(), written.end());
    if (written_.empty()) {
      for (const Point& p : stored) written_.push_back({p.x, p.y});
    }
    hull_.SetSites(written_);
  }
  void BuildTotal(UnitRatio ratio) {
    all_.resize(stored_.size());
    for (std::size_t i = 0; i < all_.size(); ++i) all_[i] = static_cast<std::uint32_t>(i);
    hull_.BuildOf(all_);
    Finish(hull_, stored_, written_, ratio);
  }
  void BuildYear(const YearRecord& record, UnitRatio ratio) {
    if (record.flagged_sites.size() == record.flagged.size()) {
      hull_.BuildOf(record.flagged_sites);
      Finish(hull_, stored_, written_, ratio);
      return;
    }
    // A source that gives the flagged points only: their own hull.
    year_written_.clear();
    for (const Point& p : record.flagged) year_written_.push_back({p.x, p.y});
    year_hull_.Build(year_written_);
    Finish(year_hull_, record.flagged, year_written_, ratio);
  }
  double area() const { return area_; }
  std::span<const WrittenPoint> shape() const { return shape_; }
  std::span<const WrittenPoint> sites() const { return written_; }
  // Whether the wrapping's vertices `legacy` trace another outline.
  bool Differs(std::span<const Point> legacy) { return comparison_.Differs(legacy, truth_); }

 private:
  // The area and the vertices of `hull`, built over `written`.
  void Finish(TrueHull& hull, std::span<const Point> stored, std::span<const WrittenPoint> written,
              UnitRatio ratio) {
    area_ = hull.Area(ratio);
    shape_.clear();
    truth_.clear();
    for (std::size_t i : hull.vertices()) {
      shape_.push_back(written[i]);
      truth_.push_back(stored[i]);
    }
  }

  TrueHull hull_, year_hull_;
  std::span<const Point> stored_;
  std::vector<WrittenPoint> written_, year_written_, shape_;
  std::vector<std::uint32_t> all_;
  std::vector<Point> truth_;  // the true vertices' stored values
  LegacyHullComparison comparison_;
  double area_ = 0;
};

}  // namespace

void EvaluateYears(SiteSource& source, const Rules& rules, YearSink& sink, Findings* findings, bool true_hull) {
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
  TrueHulls truth;
  if (true_hull) {
    truth.SetSites(sites, source.SitesAsWritten());
    truth.BuildTotal(rules.exact_ratio);
  }
  sink.Sites(SiteSet{sites, total_hull, total_area, truth.area(), truth.shape(), truth.sites()});

  YearRecord record;
  std::vector<Point> shape;
  bool told_no_share = false;
  while (source.NextYear(record)) {
    YearView view;
    view.line = record.line;
    view.year = record.label;
    view.fires = static_cast<std::int64_t>(record.flagged.size());
    view.flagged = record.flagged;
    view.flagged_sites = record.flagged_sites;
    try {
      core::YearOutcome outcome;
      view.area = core::EvaluateYear(Load(record.flagged, work), record.flagged.size(), scratch, rules.params,
                                     &outcome);
      view.rule = outcome.rule;
      view.vertices = outcome.vertices;
      shape.assign(work.begin(), work.begin() + outcome.vertices);
    } catch (const RunErrorRaised& error) {
      throw SiteFileError{record.line,
                          "year record " + std::string(record.label) + ": " + std::string(textio::ErrorMessage(error.number))};
    }
    try {
      view.share = rules.Share(view.area, total_area);
    } catch (const RunErrorRaised& error) {
      // Every area is there; only the share cannot be formed. It is left
      // empty, and said once.
      if (!told_no_share && findings != nullptr) {
        findings->Add({record.line, "year record " + Printable(record.label) + " has no share: " + NoShareText(error.number),
                       "its share is left empty, and so is every other year's that has none"});
      }
      told_no_share = true;
    }
    view.shape = shape;
    if (true_hull) {
      truth.BuildYear(record, rules.exact_ratio);
      view.exact_area = truth.area();
      view.exact_shape = truth.shape();
      view.legacy_hull_differs = record.flagged.size() >= 3 && truth.Differs(shape);
    }
    sink.Year(view);
  }
  sink.End();
}

}  // namespace sitehull
