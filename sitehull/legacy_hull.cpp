#include "sitehull/legacy_hull.hpp"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <algorithm>
#include <vector>

namespace sitehull {
namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using CgalPoint = Kernel::Point_2;

CgalPoint AsCgal(const Point& p) { return CgalPoint(p.x, p.y); }

// The outline of a closed polygon: its vertices without repeats next to
// each other and without those that lie straight between their neighbours
// (decided exactly), so that two polygons tracing one outline compare equal.
std::vector<Point> Outline(std::span<const Point> polygon) {
  std::vector<Point> outline;
  for (const Point& p : polygon) {
    if (outline.empty() || !(outline.back() == p)) outline.push_back(p);
  }
  while (outline.size() > 1 && outline.back() == outline.front()) outline.pop_back();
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

bool LegacyHullDiffers(std::span<const Point> legacy, std::span<const Point> truth) {
  const std::vector<Point> a = Outline(legacy);
  const std::vector<Point> b = Outline(truth);
  if (a.size() != b.size()) return true;
  if (a.empty()) return false;
  const auto start = std::find(a.begin(), a.end(), b.front());
  if (start == a.end()) return true;
  std::vector<Point> turned(start, a.end());
  turned.insert(turned.end(), a.begin(), start);
  return turned != b;
}

}  // namespace sitehull
