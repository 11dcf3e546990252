#pragma once
// The orientation of three sites, exactly: the sign of
//   T = (bx - ax) (cy - ay) - (by - ay) (cx - ax),
// 1 for a left turn from a through b to c, -1 for a right turn, 0 for three
// sites on one line. A fast evaluation in doubles decides nearly every
// triple; CGAL's exact predicate decides the ones it declines.
#include <cmath>

#include "core/arrays.hpp"

namespace sitehull {

using core::WrittenPoint;

// What FilteredOrientation gives when the doubles cannot decide.
inline constexpr int kUndecided = 2;

// The range of coordinates in which FilteredOrientation's bound holds: 0,
// or a magnitude from 2^-400 to 2^500.
inline bool InOrientationFilterRange(double v) {
  const double magnitude = std::abs(v);
  return magnitude == 0 || (magnitude >= 0x1p-400 && magnitude <= 0x1p500);
}

// The sign of T from the doubles, or kUndecided. Every coordinate must be
// in InOrientationFilterRange.
//
// Why the sign is right. Let u = 2^-53. Such a coordinate is a multiple of
// 2^-452 (its last significant bit is at least 2^(-400-52)), so each exact
// difference is 0 or between 2^-452 and 2^501 in magnitude; rounding keeps
// those bounds, so the two products are 0 or between 2^-904 and 2^1002:
// nothing underflows or overflows, and each operation below rounds with a
// relative error of at most u. With P and Q the exact products of T, the
// rounded ones are left = P (1 + d1) (1 + d2) (1 + d3) and likewise right,
// each |d| <= u, so |left - P| <= g |P| <= g / (1 - g) |left| < 3.02 u |left|
// with g = (1 + u)^3 - 1. The subtraction adds at most u (|left| + |right|).
// So |det - T| < 4.02 u M with M = |left| + |right|, while the computed
// bound is at least 5 u M (1 - u)^2 > 4.99 u M: when |det| exceeds it, T
// is not 0 and has det's sign. When M is 0, a factor of each product is an
// exact difference of 0, so T = 0 = det.
//
// The edge from a to b is taken as its start and its two differences, so
// that an edge tested against many sites is subtracted once; the values
// are the same.
struct FilterEdge {
  double x, y, dx, dy;
};

inline FilterEdge EdgeOf(const WrittenPoint& a, const WrittenPoint& b) { return {a.x, a.y, b.x - a.x, b.y - a.y}; }

inline int FilteredOrientation(const FilterEdge& ab, const WrittenPoint& c) {
  const double left = ab.dx * (c.y - ab.y);
  const double right = ab.dy * (c.x - ab.x);
  const double det = left - right;
  const double bound = 0x5p-53 * (std::abs(left) + std::abs(right));
  // Without branches: the outcome of one test tells nothing of the next.
  const bool decided = (std::abs(det) > bound) | (bound == 0);
  const int sign = (det > 0) - (det < 0);
  return decided ? sign : kUndecided;
}

inline int FilteredOrientation(const WrittenPoint& a, const WrittenPoint& b, const WrittenPoint& c) {
  return FilteredOrientation(EdgeOf(a, b), c);
}

// The sign of T decided exactly, for any finite coordinates (CGAL).
int ExactOrientation(const WrittenPoint& a, const WrittenPoint& b, const WrittenPoint& c);

}  // namespace sitehull
