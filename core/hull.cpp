#include "core/hull.hpp"

#include <cmath>

namespace core {

using textio::Divide;
using textio::Ext;
using textio::Load;
using textio::Store;

SINGLE PseudoAngle(Point p1, Point p2) {
  // Step 1: the direction, stored; the absolute values are exact.
  const SINGLE dx = Store(Load(p2.x) - Load(p1.x));
  const SINGLE dy = Store(Load(p2.y) - Load(p1.y));
  // Step 2: t from -1 to 1; coincident points are decided before dividing.
  SINGLE t = 0.0f;
  if (!(Load(dx) == Ext(0.0f) && Load(dy) == Ext(0.0f))) {
    const Ext sum = Load(std::fabs(dx)) + Load(std::fabs(dy));
    t = Store(Divide(Load(dy), sum));
  }
  // Step 3: move t into the quadrant's band; a zero of either sign is not
  // below 0.
  if (Load(dx) < Ext(0.0f)) {
    t = Store(Ext(2.0f) - Load(t));
  } else if (Load(dy) < Ext(0.0f)) {
    t = Store(Load(t) + Ext(4.0f));
  }
  // Step 4: the band's t scaled to degrees-like units, stored.
  return Store(Load(t) * Ext(90.0f));
}

// The programs count with 16-bit INTEGERs that wrap, which no n up to 99
// can reach; any number of points needs indexes as wide as the memory, so
// the general form counts in std::size_t.
std::size_t WrapHull(std::span<Point> work, std::size_t n, Point& scratch) {
  // Step 1: the start point, by y alone and strictly; over the slots there
  // are when the sentinel has none.
  const std::size_t searched = n < work.size() ? n : work.size();
  std::size_t k = 0;
  for (std::size_t j = 1; j < searched; ++j) {
    if (Load(work[j].y) < Load(work[k].y)) k = j;
  }
  if (n >= work.size()) textio::RunError(textio::err::kSubscriptOutOfRange);
  // Step 2: the sentinel closes every scan.
  const std::size_t sentinel = n;
  work[sentinel] = work[k];
  std::size_t m = 0;
  SINGLE a = 0.0f;
  // Step 3: one pass per hull vertex; the vertex goes to work[m].
  for (;; ++m) {
    scratch = work[m];
    work[m] = work[k];
    work[k] = scratch;

    k = sentinel;
    const SINGLE p = a;
    a = 360.0f;
    for (std::size_t j = m + 1; j <= sentinel; ++j) {
      const SINGLE theta = PseudoAngle(work[m], work[j]);
      if (Load(theta) > Load(p) && Load(theta) < Load(a)) {
        k = j;
        a = theta;
      }
    }
    if (k == sentinel) break;
  }
  return m + 1;
}

INTEGER WrapHull(PointArray& work, Point& scratch, INTEGER n) {
  // A negative n reaches for work(n+1) before it looks at any point.
  if (n < 0) textio::RunError(textio::err::kSubscriptOutOfRange);
  return static_cast<INTEGER>(WrapHull(work.Span(), static_cast<std::size_t>(n), scratch));
}

}  // namespace core
