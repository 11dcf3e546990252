#include "core/interior_box.hpp"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>

// The bounds need float and double operations rounded to their own type.
static_assert(FLT_EVAL_METHOD == 0, "the box's bounds need float and double operations rounded once");

namespace core {
namespace {

// Why OutOfReach is safe. Let q be a point the box holds and (dx, dy) the
// differences that PseudoAngle(origin, q) stores.
//
// Step 1, the differences lie in a box. PseudoAngle stores dx as
//   round24(round64(q.x - origin.x)), which is round24(q.x - origin.x) (a
//   difference of two SINGLEs rounded to 64 bits and then to 24 is rounded
//   once: 64 >= 2 x 24 + 2; see angle_filter.cpp). Rounding to nearest is
//   monotone and x_lo <= q.x <= x_hi, so a1 <= dx <= a2 for the float
//   differences a1 = x_lo - origin.x and a2 = x_hi - origin.x; likewise
//   b1 <= dy <= b2.
// Step 2, the stored pseudo-angle is near an exact one. Let u(dx, dy) be
//   r = dy / (|dx| + |dy|) moved into its band as PseudoAngle moves t
//   (2 - r where dx < 0, else 4 + r where dy < 0, else r), without
//   rounding: a continuous function of the direction that grows with its
//   angle from 0 on the positive x axis up to 4 just below it. PseudoAngle
//   has |t - r| <= 2^-25 + 2^-62.9 (t is q = r (1 + 2^-63)^2 rounded to a
//   SINGLE, |q| <= 1); the band's 2 - t, in (1, 3], adds at most 2^-23 and
//   t + 4, in [3, 5), at most 2^-22; and the product by 90, below 512, at
//   most 2^-16. So the stored pseudo-angle theta has
//   |theta - 90 u(dx, dy)| <= 2^-16 + 90 (2^-22 + 2^-25 + 2^-62) < 2^-14.
// Step 3, the corners bound u over the box. A box that does not hold
//   (0, 0) is seen from it within less than a half turn, from one corner's
//   direction to another's; where that arc does not cross the positive x
//   axis, u takes its least and greatest values over the box at corners.
//   It crosses the axis only when a1 > 0 and b1 < 0 <= b2: then the part
//   with dy >= 0 has u from 0 up to u(a1, b2) and the part with dy < 0 from
//   u(a1, b1) up to 4. A zero of either sign counts as +0, in u as in
//   PseudoAngle (neither is below 0).
// Step 4, the margin. IdealAngles below gives 90 u at a corner in SINGLE
//   arithmetic: the sum and the quotient r within 2^-22.9 of u's r (|r| <=
//   1), the band's 2 - r or 4 + r within 2^-22 more, and the product by
//   90, below 512, within 2^-16: 90 (2^-22.9 + 2^-22) + 2^-16 < 2^-14.2.
//   So a corner's bound that clears `above` or `best` by kMargin = 2^-12
//   leaves every theta strictly on the same side: 2^-14 + 2^-14.2 < 2^-12.
//
// The origin and q lie in the filter's domain, where PseudoAngle raises no
// error: a pseudo-angle left uncomputed could have raised none.
constexpr double kMargin = 0x1p-12;

// How far inside the octagon of the touching lines the box keeps: the hull
// itself lies inside that octagon, touching each of its sides somewhere.
constexpr double kShrink = 0.95;

// 90 u(dx, dy) at four corners, none of them (0, 0), in SINGLE: one
// division of four lanes, which the pass's own divisions wait for least.
struct Four {
  float v[4];
};

[[gnu::always_inline]] inline Four IdealAngles(Four dx, Four dy) {
  Four angle;
  for (int i = 0; i < 4; ++i) {
    const float r = dy.v[i] / (std::fabs(dx.v[i]) + std::fabs(dy.v[i]));
    const float left = 2 - r, below = 4 + r;
    angle.v[i] = 90 * (dx.v[i] < 0 ? left : dy.v[i] < 0 ? below : r);
  }
  return angle;
}

// The least and greatest x, y, x + y and x - y of the points, those sums in
// SINGLE (a rounded sum only moves the box a little): the octagon of the
// lines that touch their hull in eight directions. Eight lanes, each with
// its own extremes, so that the loop becomes vector operations.
constexpr std::size_t kLanes = 8;
constexpr int kKeys = 4;

struct Extremes {
  float least[kKeys][kLanes], most[kKeys][kLanes];

  explicit Extremes(Point p) {
    const float keys[kKeys] = {p.x, p.y, p.x + p.y, p.x - p.y};
    for (int k = 0; k < kKeys; ++k) {
      std::fill(std::begin(least[k]), std::end(least[k]), keys[k]);
      std::fill(std::begin(most[k]), std::end(most[k]), keys[k]);
    }
  }
  // Plain selections, not std::min and std::max, whose references keep the
  // compiler from vector operations.
  [[gnu::always_inline]] void Take(const float* x, const float* y) {
    for (std::size_t l = 0; l < kLanes; ++l) {
      const float sum = x[l] + y[l], difference = x[l] - y[l];
      least[0][l] = x[l] < least[0][l] ? x[l] : least[0][l];
      most[0][l] = x[l] > most[0][l] ? x[l] : most[0][l];
      least[1][l] = y[l] < least[1][l] ? y[l] : least[1][l];
      most[1][l] = y[l] > most[1][l] ? y[l] : most[1][l];
      least[2][l] = sum < least[2][l] ? sum : least[2][l];
      most[2][l] = sum > most[2][l] ? sum : most[2][l];
      least[3][l] = difference < least[3][l] ? difference : least[3][l];
      most[3][l] = difference > most[3][l] ? difference : most[3][l];
    }
  }
  float Least(int k) const { return *std::min_element(std::begin(least[k]), std::end(least[k])); }
  float Most(int k) const { return *std::max_element(std::begin(most[k]), std::end(most[k])); }
};

Extremes ExtremesOf(std::span<const Point> points) {
  Extremes extremes(points[0]);
  float x[kLanes], y[kLanes];
  const std::size_t n = points.size();
  std::size_t i = 0;
  for (; i + kLanes <= n; i += kLanes) {
    for (std::size_t l = 0; l < kLanes; ++l) {
      x[l] = points[i + l].x;
      y[l] = points[i + l].y;
    }
    extremes.Take(x, y);
  }
  // The last, partial block, filled up with the first point.
  for (std::size_t l = 0; l < kLanes; ++l) {
    x[l] = i + l < n ? points[i + l].x : points[0].x;
    y[l] = i + l < n ? points[i + l].y : points[0].y;
  }
  extremes.Take(x, y);
  return extremes;
}

}  // namespace

std::optional<InteriorBox> FindInteriorBox(std::span<const Point> points) {
  if (points.empty()) return std::nullopt;
  const Extremes extremes = ExtremesOf(points);
  const double x_lo = extremes.Least(0), x_hi = extremes.Most(0), y_lo = extremes.Least(1), y_hi = extremes.Most(1);
  // The bounding box's centre and half sizes.
  const double cx = (x_lo + x_hi) / 2, cy = (y_lo + y_hi) / 2, hx = (x_hi - x_lo) / 2, hy = (y_hi - y_lo) / 2;
  if (!(hx > 0 && hy > 0)) return std::nullopt;
  // The largest scale of the half sizes at which the corners stay within
  // the diagonal lines: a corner's x + y or x - y moves by hx + hy per unit.
  const double room = std::min({extremes.Most(2) - (cx + cy), (cx + cy) - extremes.Least(2),
                                extremes.Most(3) - (cx - cy), (cx - cy) - extremes.Least(3)});
  const double scale = std::min(1.0, room / (hx + hy)) * kShrink;
  if (!(scale > 0)) return std::nullopt;
  return InteriorBox{static_cast<float>(cx - scale * hx), static_cast<float>(cx + scale * hx),
                     static_cast<float>(cy - scale * hy), static_cast<float>(cy + scale * hy)};
}

BoxSight::BoxSight(const InteriorBox& box, Point origin) {
  const float a1 = box.x_lo - origin.x, a2 = box.x_hi - origin.x;
  const float b1 = box.y_lo - origin.y, b2 = box.y_hi - origin.y;
  if (b1 > 0 || b2 < 0 || a2 < 0 || (a1 > 0 && !(b1 < 0))) {
    // Seen within a half turn that does not cross the positive x axis.
    const Four corners = IdealAngles({{a1, a1, a2, a2}}, {{b1, b2, b1, b2}});
    const auto [least, greatest] = std::minmax_element(std::begin(corners.v), std::end(corners.v));
    least_[0] = least_[1] = *least;
    most_[0] = most_[1] = *greatest;
  } else if (a1 > 0) {
    // Across the positive x axis: the part with dy >= 0 from 0, the part
    // with dy < 0 up to 360.
    const Four corners = IdealAngles({{a1, a1, a1, a1}}, {{b2, b1, b2, b1}});
    least_[0] = 0;
    most_[0] = corners.v[0];
    least_[1] = corners.v[1];
    most_[1] = 360;
  } else {
    // The box holds the origin: every direction.
    least_[0] = least_[1] = -std::numeric_limits<float>::infinity();
    most_[0] = most_[1] = std::numeric_limits<float>::infinity();
  }
}

bool BoxSight::OutOfReach(float above, float best) const {
  const double below = double{above} - kMargin, beyond = double{best} + kMargin;
  return (most_[0] < below || least_[0] > beyond) && (most_[1] < below || least_[1] > beyond);
}

}  // namespace core
