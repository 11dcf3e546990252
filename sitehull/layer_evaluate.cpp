/*
 * Evaluates a point layer with the core's routines and passes the results to a sink: first the
 * sites with their total hull and area, then each year in turn, then the end. One set of slots
 * serves all evaluations and is refilled before each.
 */
#include "sitehull/layer_evaluate.hpp"

#include <string>

#include "core/hull.hpp"
#include "core/sitefile.hpp"
#include "textio/run/runerror.hpp"

namespace sitehull {
namespace {

// The core's evaluation over the program's 100 slots, work(1..k).
struct Slots {
  core::PointArray work;
  Point scratch;

  // Clears every slot first, so nothing of a previous, longer list remains. The slots count from
  // 1: points[0] goes to work(1).
  void Fill(std::span<const Point> points) {
    if (points.size() > static_cast<std::size_t>(core::kMaxSites)) {
      throw LayerError{"the layer holds " + std::to_string(points.size()) + " sites; at most " +
                       std::to_string(core::kMaxSites) + " can be evaluated"};
    }
    work.Fill(Point{});
    for (std::size_t i = 0; i < points.size(); ++i) work(static_cast<int>(i) + 1) = points[i];
  }
  // Copies the first m slots, because the next Fill overwrites them.
  std::vector<Point> Hull(int m) {
    std::vector<Point> hull;
    for (int i = 1; i <= m; ++i) hull.push_back(work(i));
    return hull;
  }
};

}  // namespace

void EvaluatePointLayer(const PointLayer& layer, const Rules& rules, YearSink& sink) {
  Slots slots;
  const int n = static_cast<int>(layer.sites.size());
  std::string year_text;
  bool sharing = false;  // forming the share, where error 11 (or 6) means a total of 0
  try {
    slots.Fill(layer.sites);
    const INTEGER m = core::WrapHull(slots.work, slots.scratch, static_cast<INTEGER>(n));
    std::vector<Point> total_hull = slots.Hull(m);
    // WrapHull leaves the hull in the leading slots, so the sites are put back before the area is
    // computed.
    slots.Fill(layer.sites);
    const SINGLE total = core::TotalArea(static_cast<INTEGER>(n), slots.work, slots.scratch, rules.params);
    sink.Sites(SiteSet{layer.sites, std::move(total_hull), total});

    const bool wants_flagged = sink.WantsFlagged();
    std::vector<Point> flagged, shape;
    // One cursor runs through all years, so the fires must be sorted by year and must not begin
    // before the first year; a fire that matches no year would hold up all those after it.
    auto fire = layer.fires.begin();
    for (long long year = layer.years.first; year <= layer.years.last; ++year) {
      year_text = std::to_string(year);
      flagged.clear();
      for (; fire != layer.fires.end() && fire->year == year; ++fire) flagged.push_back(layer.sites[fire->site]);
      slots.Fill(flagged);
      const INTEGER k = static_cast<INTEGER>(flagged.size());
      core::YearOutcome outcome;
      YearView view;
      view.year = year_text;
      view.fires = k;
      view.area = core::EvaluateYear(k, slots.work, slots.scratch, rules.params, &outcome);
      // Set only around Share, so that an error raised there is reported as a total of 0 and not
      // as a failure of the year's own area.
      sharing = true;
      view.share = rules.Share(view.area, total);
      sharing = false;
      view.rule = outcome.rule;
      view.vertices = outcome.vertices;
      shape = slots.Hull(outcome.vertices);
      view.shape = shape;
      if (wants_flagged) view.flagged = flagged;
      sink.Year(view);
    }
  } catch (const textio::RunErrorSignal& error) {
    // The text is still empty until the loop starts, which marks an error as belonging to the
    // total.
    const std::string where = year_text.empty() ? "the total area of all sites" : "year " + year_text;
    if (sharing) {
      throw LayerError{where + ": no share: the total area is 0 (fewer than three sites, or all on one line)"};
    }
    throw LayerError{where + ": " + std::string(textio::ErrorMessage(error.number))};
  }
  sink.End();
}

}  // namespace sitehull
