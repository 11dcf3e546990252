#pragma once
// A box of points well inside their hull, which a pass of the wrap may leave
// unexamined when OutOfReach shows that none of them can be the point the
// pass takes. Where the box lies is a guess that only saves work; what makes
// leaving its points out safe is OutOfReach, asked again in every pass.
#include <optional>
#include <span>

#include "core/arrays.hpp"

namespace core {

struct InteriorBox {
  float x_lo, x_hi, y_lo, y_hi;
  // Without a branch per comparison: a point's place is a coin toss.
  bool Holds(Point p) const { return (p.x >= x_lo) & (p.x <= x_hi) & (p.y >= y_lo) & (p.y <= y_hi); }
};

// A box inside the polygon of the points' eight extreme points (lowest,
// rightmost, highest, leftmost and the four diagonal ones), centred on their
// bounding box and kept clear of that polygon's edges; none when there is
// no room for one. The points are finite.
std::optional<InteriorBox> FindInteriorBox(std::span<const Point> points);

// The box as seen from one origin: the unrounded pseudo-angles of the
// directions to its points, as one or two intervals (see interior_box.cpp).
// The origin and the points the box holds lie in the angle filter's domain
// (angle_filter.hpp). Made before a pass's choice, so that its divisions
// run beside the pass's own.
class BoxSight {
 public:
  BoxSight(const InteriorBox& box, Point origin);

  // Whether PseudoAngle(origin, q), for every q that the box holds, is
  // strictly below `above` or strictly above `best`, shown by a margin
  // around the intervals; false where the margin cannot show it, the
  // origin in the box among them. `best` is a pseudo-angle or 360.
  bool OutOfReach(float above, float best) const;

 private:
  float least_[2], most_[2];
};

}  // namespace core
