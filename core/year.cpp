/*
 * Turns the sites at the front of work into an area in the reported unit. Three or more sites go
 * through the hull, two through their distance times a factor, and one or none get a fixed value.
 * The total and the yearly area share the hull path, but only the yearly one applies minimums and
 * records a rule. The INTEGER overloads settle negative counts, then pass the array on as a span.
 */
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

// Wraps work[0..n-1], closes the polygon behind its last vertex and returns
// the stored hull area divided by the divisor, stored; M into `vertices`.
SINGLE HullAreaInUnit(std::span<Point> work, std::size_t n, Point& scratch, Ext unit_divisor,
                      std::int64_t& vertices) {
  const std::size_t m = WrapHull(work, n, scratch);
  vertices = static_cast<std::int64_t>(m);
  // When every site is a vertex, m equals n and this lands in the sentinel's slot, the extra one
  // work must have.
  work[m] = work[0];
  const SINGLE raw = PolygonArea(work, m);
  return Store(Divide(Load(raw), unit_divisor));
}

// The stored area, or the minimum when the area is strictly below it.
SINGLE AtLeast(SINGLE area, SINGLE minimum) {
  return Load(area) < Load(minimum) ? minimum : area;
}

}  // namespace

SINGLE TotalArea(std::span<Point> work, std::size_t n, Point& scratch, const YearParams& params,
                 std::size_t* vertices) {
  std::int64_t m;
  const SINGLE area = HullAreaInUnit(work, n, scratch, params.unit_divisor, m);
  if (vertices != nullptr) *vertices = static_cast<std::size_t>(m);
  return area;
}

SINGLE EvaluateYear(std::span<Point> work, std::size_t k, Point& scratch, const YearParams& params,
                    YearOutcome* outcome) {
  YearOutcome ignored;
  YearOutcome& out = outcome != nullptr ? *outcome : ignored;
  out.vertices = static_cast<std::int64_t>(k);
  if (k >= 3) {
    const SINGLE area = HullAreaInUnit(work, k, scratch, params.unit_divisor, out.vertices);
    const SINGLE year_area = AtLeast(area, params.minimum_for_three);
    // AtLeast returns the minimum only when it is strictly greater, so equality means the area was
    // not raised: with a minimum of 0.5, an area of 0.25 gives kHullMinimum, but 0.5 stays kHull.
    out.rule = year_area == area ? YearRule::kHull : YearRule::kHullMinimum;
    return year_area;
  }
  // For k = 2 kNone is provisional; the branch below replaces it.
  out.rule = k == 1 ? YearRule::kSingle : YearRule::kNone;
  if (k == 1) return params.area_for_one;
  if (k == 2) {
    const Ext dx = Load(work[0].x) - Load(work[1].x);
    const Ext dy = Load(work[0].y) - Load(work[1].y);
    const Ext distance = SquareRoot(dx * dx + dy * dy);
    // Sites (0, 0) and (3, 4) are 5 apart; factor 2 and divisor 10 would give 1.
    const SINGLE area =
        Store(Divide(distance * Load(params.factor_for_two), params.unit_divisor));
    const SINGLE year_area = AtLeast(area, params.minimum_for_two);
    out.rule = year_area == area ? YearRule::kStrip : YearRule::kStripMinimum;
    return year_area;
  }
  return 0.0f;
}

SINGLE TotalArea(INTEGER n, PointArray& work, Point& scratch, const YearParams& params) {
  // A negative n reaches for work(n+1) before it looks at any point.
  if (n < 0) textio::RunError(textio::err::kSubscriptOutOfRange);
  return TotalArea(work.Span(), static_cast<std::size_t>(n), scratch, params);
}

SINGLE EvaluateYear(INTEGER k, PointArray& work, Point& scratch, const YearParams& params,
                    YearOutcome* outcome) {
  return EvaluateYear(work.Span(), k > 0 ? static_cast<std::size_t>(k) : 0, scratch, params, outcome);
}

}  // namespace core
