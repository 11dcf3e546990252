#pragma once
// The total area and the area of one year, in the reported unit.
#include "core/arrays.hpp"
#include "textio/arith/ext.hpp"

namespace core {

// A program's year rules, which the program builds once per run and passes
// to the total and to every year. The SINGLE values are 32-bit constants
// (0.1f is 0.100000001490116..., 3.1416f is 3.14159989356994...).
struct YearParams {
  textio::Ext unit_divisor;   // coordinate-unit squares per reported unit
  SINGLE area_for_one;        // the year area for one site
  SINGLE minimum_for_two;     // the least year area for two sites
  SINGLE minimum_for_three;   // the least year area for three or more
  SINGLE factor_for_two;      // distance x factor / divisor for two sites
};

// Which rule gave a year its area, and the vertices behind it.
enum class YearRule { kNone, kSingle, kStrip, kHull, kHullMinimum };
struct YearOutcome {
  YearRule rule = YearRule::kNone;
  INTEGER vertices = 0;  // hull vertices M (k >= 3), else k: 0, 1 or 2
};

// The area of the hull of work(1..n) in the reported unit: the raw SINGLE
// hull area divided by params.unit_divisor in Ext and stored once. No minimum
// applies, so one or two sites, or sites on a line, give 0 or nearly 0.
// Reorders work and overwrites work(n+1) and work(M+1). Raises what WrapHull,
// PolygonArea and the stores raise (6 beyond the SINGLE range, 9 for n > 99).
SINGLE TotalArea(INTEGER n, PointArray& work, Point& scratch, const YearParams& params);

// The area of one year whose k flagged sites stand in work(1..k):
//   k >= 3: the hull area / divisor, stored, raised to minimum_for_three when
//           strictly below it;
//   k = 2:  sqrt(dx^2 + dy^2) * factor_for_two / divisor, evaluated in that
//           order in Ext and stored once, raised to minimum_for_two when
//           strictly below it;
//   k = 1:  area_for_one, wherever the site lies;
//   k <= 0: 0.
// May reorder work(1..k) and overwrite work(k+1); for k >= 3 the hull's
// vertices then stand in work(1..M). Errors as TotalArea. When `outcome` is
// given it receives the rule taken (kHullMinimum: the hull area was raised to
// minimum_for_three) and the vertex count.
SINGLE EvaluateYear(INTEGER k, PointArray& work, Point& scratch, const YearParams& params,
                    YearOutcome* outcome = nullptr);

}  // namespace core
