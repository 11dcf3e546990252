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
  // The sites as the source stores them and as written, site for site.
  void SetSites(std::span<const Point> stored, std::span<const WrittenPoint> written) {
    stored_ = stored;
    written_ = written;
    hull_.SetSites(written_);
  }
  void BuildTotal(UnitRatio ratio) {
    all_.resize(stored_.size());
    for (std::size_t i = 0; i < all_.size(); ++i) all_[i] = static_cast<std::uint32_t>(i);
    Build(all_, ratio);
  }
  void BuildYear(const YearRecord& record, UnitRatio ratio) { Build(record.flagged_sites, ratio); }
  double area() const { return area_; }
  std::span<const WrittenPoint> shape() const { return shape_; }
  std::span<const WrittenPoint> sites() const { return written_; }
  // Whether the wrapping's vertices `legacy` trace another outline.
  bool Differs(std::span<const Point> legacy) { return comparison_.Differs(legacy, truth_); }

 private:
  // The hull of the sites `chosen`: its area and its vertices.
  void Build(std::span<const std::uint32_t> chosen, UnitRatio ratio) {
    hull_.BuildOf(chosen);
    area_ = hull_.Area(ratio);
    shape_.clear();
    truth_.clear();
    for (std::size_t i : hull_.vertices()) {
      shape_.push_back(written_[i]);
      truth_.push_back(stored_[i]);
    }
  }

  TrueHull hull_;
  std::span<const Point> stored_;
  std::span<const WrittenPoint> written_;
  std::vector<WrittenPoint> shape_;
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
    // The hull of all sites as the total's computation builds it.
    std::size_t m = 0;
    total_area = core::TotalArea(Load(sites, work), sites.size(), scratch, rules.params, &m);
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
