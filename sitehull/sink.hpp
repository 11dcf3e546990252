#pragma once
// Where the evaluated years go: the outputs (CSV, JSON, GeoJSON, SVG, ...)
// take the sites and their total, then every year as it is evaluated, and
// write as they go, so a run of 100,000 years needs no more memory than one
// of ten.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/year.hpp"
#include "sitehull/options.hpp"
#include "sitehull/rules.hpp"
#include "sitehull/source.hpp"

namespace sitehull {

class Output;

// The site list and the total, before the first year.
struct SiteSet {
  std::span<const Point> sites;       // site i is sites[i - 1]
  std::span<const Point> total_hull;  // the hull of all sites, counterclockwise
  SINGLE total_area = 0;
  // The true hull of all sites as written (see YearView), its area in the
  // same unit and its vertices, counterclockwise.
  double exact_total_area = 0;
  std::span<const WrittenPoint> exact_total_hull;
  // The sites as written, in site order.
  std::span<const WrittenPoint> sites_as_written;
};

// One evaluated year record; the views are valid during the call only.
struct YearView {
  std::uint64_t line = 0;  // its place in the input
  std::string_view year;   // its label, field 1 of the record as written
  std::int64_t fires = 0;  // its flagged sites
  SINGLE area = 0;
  std::optional<SINGLE> share;  // none when the total area gives no share
  core::YearRule rule = core::YearRule::kNone;
  std::int64_t vertices = 0;
  // What decided the area: the hull's vertices in order, the strip's two
  // sites, the single site, or nothing.
  std::span<const Point> shape;
  // The flagged sites in site order, and their indices into the site list
  // (from 0).
  std::span<const Point> flagged;
  std::span<const std::uint32_t> flagged_sites;
  // The true hull of the flagged sites as written: its area in the unit of
  // `area` (exact, rounded once, no minimum), its vertices counterclockwise
  // (the extreme points only), and whether the legacy hull traces another
  // outline (a vertex lost to a tie, another order).
  double exact_area = 0;
  std::span<const WrittenPoint> exact_shape;
  bool legacy_hull_differs = false;
};

class Findings;

class YearSink {
 public:
  virtual ~YearSink() = default;
  // The findings of the checks, when they are this output itself (`check`);
  // null for an output beside which they are warnings.
  virtual Findings* OwnFindings() { return nullptr; }
  virtual void Sites(const SiteSet& sites) = 0;
  virtual void Year(const YearView& year) = 0;
  virtual void End() {}
};

// The input does not hold what the command asked of it (a year that no
// record has); the message names what is missing.
struct SinkError {
  std::string message;
};

// What a command's output is made from.
struct SinkContext {
  Output& out;
  const Rules& rules;
  std::string title;            // the input as a heading names it
  const OptionValues& options;  // the command's own options
  const Plane& plane;           // the coordinates' plane: its system and unit
  std::string input;            // as named on the command line ("-": standard input)
};

}  // namespace sitehull
