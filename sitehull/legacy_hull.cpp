#include "sitehull/legacy_hull.hpp"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <algorithm>
#include <vector>

namespace sitehull {
namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using CgalPoint = Kernel::Point_2;

CgalPoint AsCgal(const Point& p) { return CgalPoint(p.x, p.y); }

// The vertices of a closed polygon without repeats next to each other.
void WithoutRepeats(std::span<const Point> polygon, std::vector<Point>& vertices) {
  vertices.clear();
  for (const Point& p : polygon) {
    if (vertices.empty() || !(vertices.back() == p)) vertices.push_back(p);
  }
  while (vertices.size() > 1 && vertices.back() == vertices.front()) vertices.pop_back();
}

// Whether `a` is `b` from another starting vertex.
bool SameCycle(const std::vector<Point>& a, const std::vector<Point>& b) {
  if (a.size() != b.size()) return false;
  if (a.empty()) return true;
  const auto start = std::find(a.begin(), a.end(), b.front());
  if (start == a.end()) return false;
  const auto tail = b.begin() + (a.end() - start);
  return std::equal(start, a.end(), b.begin()) && std::equal(a.begin(), start, tail);
}

// The outline of a closed polygon: its vertices without repeats next to
// each other and without those that lie straight between their neighbours
// (decided exactly), so that two polygons tracing one outline compare equal.
std::vector<Point> Outline(std::span<const Point> polygon) {
  std::vector<Point> outline;
  WithoutRepeats(polygon, outline);
  // Each removal gives two vertices new neighbours: look again from the start.
  for (bool removed = true; removed && outline.size() >= 3;) {
    removed = false;
    for (std::size_t i = 0; i < outline.size() && !removed; ++i) {
      const Point& before = outline[(i + outline.size() - 1) % outline.size()];
      const Point& after = outline[(i + 1) % outline.size()];
      if (CGAL::collinear_are_strictly_ordered_along_line(AsCgal(before), AsCgal(outline[i]), AsCgal(after))) {
        outline.erase(outline.begin() + static_cast<std::ptrdiff_t>(i));
        removed = true;
      }
    }
  }
  return outline;
}

}  // namespace

bool LegacyHullComparison::Differs(std::span<const Point> legacy, std::span<const Point> truth) {
  // Nearly always the wrapping found the very vertices: no predicate needed.
  WithoutRepeats(legacy, legacy_);
  WithoutRepeats(truth, truth_);
  if (SameCycle(legacy_, truth_)) return false;
  return !SameCycle(Outline(legacy), Outline(truth));
}

bool LegacyHullDiffers(std::span<const Point> legacy, std::span<const Point> truth) {
  return LegacyHullComparison().Differs(legacy, truth);
}

}  // namespace sitehull
