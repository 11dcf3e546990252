#include "core/year.hpp"

#include "core/area.hpp"
#include "core/hull.hpp"

namespace core {

using textio::Divide;
using textio::Ext;
using textio::Load;
using textio::SquareRoot;
using textio::Store;

namespace {

// Wraps work(1..n), closes the polygon behind its last vertex and returns
// the stored hull area divided by the divisor, stored.
SINGLE HullAreaInUnit(INTEGER n, PointArray& work, Point& scratch, Ext unit_divisor) {
  const INTEGER m = WrapHull(work, scratch, n);
  work(m + 1) = work(1);
  const SINGLE raw = PolygonArea(m, work);
  return Store(Divide(Load(raw), unit_divisor));
}

// The stored area, or the minimum when the area is strictly below it.
SINGLE AtLeast(SINGLE area, SINGLE minimum) {
  return Load(area) < Load(minimum) ? minimum : area;
}

}  // namespace

SINGLE TotalArea(INTEGER n, PointArray& work, Point& scratch, const YearParams& params) {
  return HullAreaInUnit(n, work, scratch, params.unit_divisor);
}

SINGLE EvaluateYear(INTEGER k, PointArray& work, Point& scratch, const YearParams& params) {
  if (k >= 3) {
    const SINGLE area = HullAreaInUnit(k, work, scratch, params.unit_divisor);
    return AtLeast(area, params.minimum_for_three);
  }
  if (k == 1) return params.area_for_one;
  if (k == 2) {
    const Ext dx = Load(work(1).x) - Load(work(2).x);
    const Ext dy = Load(work(1).y) - Load(work(2).y);
    const Ext distance = SquareRoot(dx * dx + dy * dy);
    const SINGLE area =
        Store(Divide(distance * Load(params.factor_for_two), params.unit_divisor));
    return AtLeast(area, params.minimum_for_two);
  }
  return 0.0f;
}

}  // namespace core
