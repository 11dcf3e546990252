#pragma once
// Pseudo-angle and the package-wrapping (gift-wrapping) convex hull.
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/arrays.hpp"

namespace core {

// The pseudo-angle of the direction from p1 to p2: a SINGLE from 0 up to
// 360 that grows with the angle counted counterclockwise from the positive
// x axis, at the cost of one division and no trigonometry. It is not the
// true angle: (1, 2) gives 60. Coincident points give 0.
//
// dx and dy are stored as SINGLE; t = dy / (|dx| + |dy|) is evaluated in Ext
// and stored once; t is then moved to 2 - t (dx < 0) or t + 4 (dy < 0) and
// the result t * 90 is stored. A direction a hair below the positive x axis
// rounds t + 4 to 4 and gives 360 itself, which no scan accepts.
// Raises error 5 for a subnormal operand, which includes a difference that
// rounds to a subnormal SINGLE.
SINGLE PseudoAngle(Point p1, Point p2);

// Wraps the first n points of `work` from the lowest point (the first of
// several lowest), each pass taking the point with the smallest pseudo-angle
// strictly above the last edge's; ties go to the lowest index. Returns M,
// the number of hull vertices, which then stand in work[0..M-1] in
// counterclockwise order; work[M..n-1] hold the other points in the order
// the exchanges leave, and work[n] holds a copy of the start point (the
// sentinel). `scratch` is the buffer of the exchanges.
//
// 1 <= M <= n for n >= 1, and M = 1 for n = 0. Points in another order can
// give another hull. A `work` of n points or fewer leaves no slot for the
// sentinel: the search for the start point runs over the slots there are,
// then error 9. A subnormal coordinate raises error 5.
std::size_t WrapHull(std::span<Point> work, std::size_t n, Point& scratch);

// The same, with the choice of how the pseudo-angles are found (the plain
// form takes ChosenAngleFilter) and a count of them. Each comes from
// PseudoAngle, or, where every point lies in the filter's domain, from a
// filter's estimate where that settles the stored SINGLE: the same value
// either way, so the wrap takes the same points in the same order and
// leaves work in the same order whatever the options (see
// angle_filter.hpp).
struct AngleFilter;
struct WrapTally {
  std::uint64_t settled = 0;  // pseudo-angles settled by the estimates
  std::uint64_t exact = 0;    // pseudo-angles from PseudoAngle
};
struct WrapOptions {
  const AngleFilter* filter = nullptr;  // nullptr: PseudoAngle for all
  WrapTally* tally = nullptr;           // counts added, when given
};
std::size_t WrapHull(std::span<Point> work, std::size_t n, Point& scratch, const WrapOptions& options);

// The same over a program's 100 slots, work(1..n) for n from 0 to 99, the
// sentinel in work(n+1): an n of 100 or more leaves no slot for it and
// raises error 9, as does a negative n.
INTEGER WrapHull(PointArray& work, Point& scratch, INTEGER n);

}  // namespace core
