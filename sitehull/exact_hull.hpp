#pragma once
// The true convex hull of a set of sites and its area, beside the programs'
// own: the sites at their coordinates as written (each decimal text read to
// the nearest double, as GIS tools read it), the hull by exact predicates
// (only the extreme points are vertices: no site on an edge, no copy of a
// site, no vertex lost to a tie), and its area computed exactly and rounded
// once. No minimum applies: a single site, a strip or sites all at one
// place have the area 0.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "core/arrays.hpp"

namespace sitehull {

using core::WrittenPoint;

// Square coordinate units in one reported area unit, as an exact ratio
// (43560 square feet in an acre; 10^12 / 9290304 square feet in a hectare).
struct UnitRatio {
  std::uint64_t numerator = 1;
  std::uint64_t denominator = 1;
};

// One hull at a time; the buffers stay between calls, so a hull per year
// allocates nothing once the largest year has been seen.
class TrueHull {
 public:
  TrueHull();
  ~TrueHull();
  TrueHull(const TrueHull&) = delete;
  TrueHull& operator=(const TrueHull&) = delete;

  // Builds the hull of `points` (any number, repeats allowed). The vertices
  // are then indices into `points`, counterclockwise from the lowest vertex
  // (the leftmost of several): none for no points, one for points all at one
  // place, the two ends for points on one line.
  void Build(std::span<const WrittenPoint> points);
  std::span<const std::size_t> vertices() const { return vertices_; }

  // The area of the hull built last in the unit of `ratio`: the exact area
  // divided by the ratio, rounded once to the nearest double. 0 for fewer
  // than three vertices.
  double Area(UnitRatio ratio);

 private:
  struct Exact;  // the big-number buffers
  std::vector<std::size_t> vertices_;
  std::vector<WrittenPoint> corners_;  // the vertices' points, for the area
  std::unique_ptr<Exact> exact_;
};

}  // namespace sitehull
