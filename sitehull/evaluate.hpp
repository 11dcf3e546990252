#pragma once
// A site file read with the programs' reader and evaluated with their core,
// one year record at a time, handed to an output as it goes: so a table of
// 100,000 years needs no more memory than one of ten.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/arrays.hpp"
#include "core/year.hpp"
#include "sitehull/rules.hpp"

namespace sitehull {

using core::INTEGER;
using core::Point;
using core::SINGLE;

// A site file that cannot be evaluated: where and why. `line` counts the
// file's lines as the site-file rules end them, from 1.
struct SiteFileError {
  std::uint64_t line;
  std::string message;
};

// The site list and the total, before the first year.
struct SiteSet {
  std::vector<Point> sites;       // site i is sites[i - 1]
  std::vector<Point> total_hull;  // the hull of all sites, counterclockwise
  SINGLE total_area = 0;
};

// One evaluated year record; the views are valid during the call only.
struct YearView {
  std::uint64_t line = 0;
  std::string_view year;  // field 1 of the record, as written
  INTEGER fires = 0;      // its flagged sites
  SINGLE area = 0;
  SINGLE share = 0;
  core::YearRule rule = core::YearRule::kNone;
  INTEGER vertices = 0;
  // What decided the area: the hull's vertices in order, the strip's two
  // sites, the single site, or nothing.
  std::span<const Point> shape;
  // The flagged sites in site order, when the output asks for them.
  std::span<const Point> flagged;
};

class YearSink {
 public:
  virtual ~YearSink() = default;
  virtual bool WantsFlagged() const { return false; }
  virtual void Sites(const SiteSet& sites) = 0;
  virtual void Year(const YearView& year) = 0;
  virtual void End() {}
};

// Reads the site file open on input channel `channel` and evaluates it with
// `rules`: the site list, then every year record in file order. Throws
// SiteFileError for a file that the programs could not report (an empty
// file, no end to the site list, more than 99 sites, a number beyond the
// float range, a total area of 0, lines ended by a line feed alone), naming
// `file_name` in its hint where one helps.
void EvaluateSiteFile(int channel, std::string_view file_name, const Rules& rules, YearSink& sink);

}  // namespace sitehull
