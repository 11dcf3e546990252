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
// the stored hull area divided by the divisor, stored; M into `vertices`.
SINGLE HullAreaInUnit(INTEGER n, PointArray& work, Point& scratch, Ext unit_divisor,
                      INTEGER& vertices) {
  const INTEGER m = WrapHull(work, scratch, n);
  vertices = m;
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
  INTEGER vertices;
  return HullAreaInUnit(n, work, scratch, params.unit_divisor, vertices);
}

SINGLE EvaluateYear(INTEGER k, PointArray& work, Point& scratch, const YearParams& params,
                    YearOutcome* outcome) {
  YearOutcome ignored;
  YearOutcome& out = outcome != nullptr ? *outcome : ignored;
  out.vertices = k > 0 ? k : 0;
  if (k >= 3) {
    const SINGLE area = HullAreaInUnit(k, work, scratch, params.unit_divisor, out.vertices);
    const SINGLE year_area = AtLeast(area, params.minimum_for_three);
    out.rule = year_area == area ? YearRule::kHull : YearRule::kHullMinimum;
    return year_area;
  }
  out.rule = k == 1 ? YearRule::kSingle : k == 2 ? YearRule::kStrip : YearRule::kNone;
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
