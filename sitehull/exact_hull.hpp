#pragma once
// The true convex hull of a set of sites and its area, beside the programs'
// own: the sites at their coordinates as written (each decimal text read to
// the nearest double, as GIS tools read it), the hull by exact predicates
// (only the extreme points are vertices: no site on an edge, no copy of a
// site, no vertex lost to a tie), and its area computed exactly and rounded
// once. No minimum applies: a single site, a strip or sites all at one
// place have the area 0.
#include <cstdint>
#include <span>
#include <vector>

#include "core/arrays.hpp"
#include "sitehull/exact_area.hpp"
#include "sitehull/witness_triangles.hpp"

namespace sitehull {

using core::WrittenPoint;

// One hull at a time; the buffers stay between calls, so a hull per year
// allocates nothing once the largest year has been seen. The sites are
// sorted once, so each year's hull is a monotone chain over them in that
// order, with no sorting; witness triangles chosen once leave out most of
// a year's sites before it, and the line between the chains' ends sends
// each of the others to one chain. The doubles decide nearly every test
// (orientation.hpp); the few they cannot are decided exactly, each once
// for the whole run.
class TrueHull {
 public:
  TrueHull() = default;
  TrueHull(const TrueHull&) = delete;
  TrueHull& operator=(const TrueHull&) = delete;

  // The sites that BuildOf takes its hulls from (copied, and sorted once).
  void SetSites(std::span<const WrittenPoint> sites);
  // Builds the hull of the sites whose indices (from 0, any order, repeats
  // allowed) are `chosen`. The vertices are then indices into the sites,
  // counterclockwise from the lowest vertex (the leftmost of several): none
  // for no sites, one for sites all at one place, the two ends for sites on
  // one line.
  void BuildOf(std::span<const std::uint32_t> chosen);
  // The hull of `points` themselves (SetSites, then all of them).
  void Build(std::span<const WrittenPoint> points);
  std::span<const std::size_t> vertices() const { return vertices_; }

  // The area of the hull built last in the unit of `ratio`: the exact area
  // divided by the ratio, rounded once to the nearest double. 0 for fewer
  // than three vertices.
  double Area(UnitRatio ratio);

 private:
  // Up to this many sites the orientation of every triple that the doubles
  // cannot decide is kept once decided exactly (C(128, 3) bytes at most):
  // the years choose among the same sites, so a run of such triples, as on
  // one line far from the origin, is decided once.
  static constexpr std::size_t kMostMemoSites = 128;

  // The monotone chain over the chosen places (chosen_bits_).
  void Chain();
  // The chosen places that may be on the lower chain and on the upper,
  // each from the first place to the last, into lower_ and upper_.
  void Split(std::span<const std::size_t> places);
  // The orientation (-1, 0, 1) of the sites at places a < b < c of the
  // sorted order, decided exactly.
  int Orientation(std::size_t a, std::size_t b, std::size_t c);
  int ExactlyAt(std::size_t a, std::size_t b, std::size_t c);

  std::vector<WrittenPoint> sites_;
  std::vector<WrittenPoint> at_;             // the sites in the sorted order
  bool filter_ = false;                      // every coordinate is in the doubles' range
  std::vector<std::size_t> sorted_;          // site indices by x, then y: the places
  std::vector<std::size_t> place_of_;        // each site's place
  // The chosen places (those a witness shows inside taken out), and the
  // places a witness shows inside.
  PointBits chosen_bits_, inside_bits_;
  std::vector<std::size_t> chosen_, chain_;  // places
  std::vector<std::size_t> lower_, upper_;
  std::size_t lower_size_ = 0, upper_size_ = 0;
  // The orientation of each ascending triple of places once it has been
  // decided exactly: 0 not yet, else 2 + the sign.
  std::vector<std::uint8_t> memo_;
  std::vector<std::size_t> vertices_;
  WitnessTriangles witnesses_;  // over the places
  bool witnesses_chosen_ = false;
  ExactArea area_;
};

}  // namespace sitehull
