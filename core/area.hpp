#pragma once
// The signed area of a closed polygon by the shoelace formula.
#include <cstddef>
#include <span>

#include "core/arrays.hpp"

namespace core {

// The signed area of the polygon work[0..m-1], closed by work[m], which must
// hold a copy of work[0]: positive for counterclockwise vertices.
//
// The accumulator S is a SINGLE stored after every step: first
// S = x(i) * y(i+1) + S for i = 1..m, then S = S - x(i+1) * y(i) for
// i = 1..m, each product and sum formed in Ext; the result is S * 0.5, stored
// once. With large coordinates this rounding changes the result markedly
// (a 1000 x 1000 square near (500000, 4000000) gives 875520), and every
// report depends on it. m = 0 gives 0; m = 1 or 2 gives 0 or a tiny value.
// Where every coordinate lies in the angle filter's domain (angle_filter.hpp)
// the steps go in double wherever that gives the same SINGLE (area.cpp).
//
// Raises error 6 when S or the result leaves the SINGLE range, error 5 for a
// subnormal coordinate, and error 9 when m + 1 exceeds the length of work
// (once the first sum has reached the end of work).
SINGLE PolygonArea(std::span<const Point> work, std::size_t m);

// The same over a program's 100 slots, work(1..m) closed by work(m+1);
// m <= 0 gives 0.
SINGLE PolygonArea(INTEGER m, const PointArray& work);

}  // namespace core
