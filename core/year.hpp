#pragma once
// The total area and the area of one year, in the reported unit.
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/arrays.hpp"
#include "textio/arith/ext.hpp"

namespace core {

// A program's year rules, which the program builds once per run and passes
// to the total and to every year. The SINGLE values are 32-bit constants
// (0.1f is 0.100000001490116..., 3.1416f is 3.14159989356994...).
struct YearParams {
  textio::Ext unit_divisor;   // UnitDivisor: coordinate-unit squares per reported unit
  SINGLE area_for_one;        // the year area for one site
  SINGLE minimum_for_two;     // the least year area for two sites
  SINGLE minimum_for_three;   // the least year area for three or more
  SINGLE factor_for_two;      // distance x factor / divisor for two sites
};

// Which rule gave a year its area, and the vertices behind it.
enum class YearRule { kNone, kSingle, kStrip, kStripMinimum, kHull, kHullMinimum };
struct YearOutcome {
  YearRule rule = YearRule::kNone;
  // Hull vertices M (k >= 3), else k: 0, 1 or 2. Wide: a layer's year can
  // have any number of sites.
  std::int64_t vertices = 0;
};

// The area of the hull of work[0..n-1] in the reported unit: the raw SINGLE
// hull area divided by params.unit_divisor in Ext and stored once. No minimum
// applies, so one or two sites, or sites on a line, give 0 or nearly 0.
// Reorders work and overwrites work[n] and work[M]; work needs n + 1 slots.
// Raises what WrapHull, PolygonArea and the stores raise (6 beyond the SINGLE
// range, 9 without the slot for the sentinel). With `vertices` given it
// receives M, the hull's vertex count: its vertices stand in work[0..M-1],
// counterclockwise, as WrapHull leaves them.
SINGLE TotalArea(std::span<Point> work, std::size_t n, Point& scratch, const YearParams& params,
                 std::size_t* vertices = nullptr);

// The area of one year whose k flagged sites stand in work[0..k-1]:
//   k >= 3: the hull area / divisor, stored, raised to minimum_for_three when
//           strictly below it;
//   k = 2:  sqrt(dx^2 + dy^2) * factor_for_two / divisor, evaluated in that
//           order in Ext and stored once, raised to minimum_for_two when
//           strictly below it;
//   k = 1:  area_for_one, wherever the site lies;
//   k = 0:  0.
// May reorder work[0..k-1] and overwrite work[k]; for k >= 3 the hull's
// vertices then stand in work[0..M-1]. Errors as TotalArea. When `outcome` is
// given it receives the rule taken (kStripMinimum, kHullMinimum: the area was
// raised to minimum_for_two or minimum_for_three) and the vertex count.
SINGLE EvaluateYear(std::span<Point> work, std::size_t k, Point& scratch, const YearParams& params,
                    YearOutcome* outcome = nullptr);

// The same two over a program's 100 slots, the sites in work(1..n): an n of
// 100 or more raises error 9 (no slot for the hull's sentinel), and so does
// a negative n for the total; a year with k <= 0 has area 0.
SINGLE TotalArea(INTEGER n, PointArray& work, Point& scratch, const YearParams& params);
SINGLE EvaluateYear(INTEGER k, PointArray& work, Point& scratch, const YearParams& params,
                    YearOutcome* outcome = nullptr);

}  // namespace core
