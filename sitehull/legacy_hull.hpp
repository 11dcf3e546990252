#pragma once
// Whether the hull that package wrapping built is the true hull's polygon.
// The wrapping takes ties by pseudo-angle and position in the site list, so
// some sets lose a vertex (a square listed from its lower left corner is a
// triangle), and others come out in another order or crossing themselves.
#include <span>
#include <vector>

#include "core/arrays.hpp"

namespace sitehull {

using core::Point;

// True when the closed polygon `legacy` (the wrapping's vertices in their
// order) does not trace the same outline as `truth` (the true hull's
// vertices counterclockwise, in the same stored values). A vertex repeated
// next to itself, or lying straight between its two neighbours on the
// outline, changes no outline and is not counted; every other difference
// is: a vertex missing or added, or the same vertices in another order.
bool LegacyHullDiffers(std::span<const Point> legacy, std::span<const Point> truth);

// The same, its buffers kept between calls (one comparison a year).
class LegacyHullComparison {
 public:
  bool Differs(std::span<const Point> legacy, std::span<const Point> truth);

 private:
  std::vector<Point> legacy_, truth_;
};

}  // namespace sitehull
