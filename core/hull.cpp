#include "core/hull.hpp"

#include <cmath>

namespace core {

using textio::Divide;
using textio::Ext;
using textio::Load;
using textio::Store;
using textio::Wrap;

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

INTEGER WrapHull(PointArray& work, Point& scratch, INTEGER n) {
  // Step 1: the start point, by y alone and strictly.
  INTEGER k = 1;
  for (INTEGER j = 2; j <= n; j = Wrap(j + 1)) {
    if (Load(work(j).y) < Load(work(k).y)) k = j;
  }
  // Step 2: the sentinel closes every scan.
  const INTEGER sentinel = Wrap(n + 1);
  INTEGER m = 0;
  work(sentinel) = work(k);
  SINGLE a = 0.0f;
  // Step 3: one pass per hull vertex.
  for (;;) {
    m = Wrap(m + 1);
    scratch = work(m);
    work(m) = work(k);
    work(k) = scratch;

    k = sentinel;
    const SINGLE p = a;
    a = 360.0f;
    for (INTEGER j = Wrap(m + 1); j <= sentinel; j = Wrap(j + 1)) {
      const SINGLE theta = PseudoAngle(work(m), work(j));
      if (Load(theta) > Load(p) && Load(theta) < Load(a)) {
        k = j;
        a = theta;
      }
    }
    if (k == sentinel) break;
  }
  return m;
}

}  // namespace core
