/*
 * Hands the three sites to CGAL's orientation predicate, whose sign is exact although the
 * coordinates stay plain doubles.
 */
#include "sitehull/orientation.hpp"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>

namespace sitehull {

int ExactOrientation(const WrittenPoint& a, const WrittenPoint& b, const WrittenPoint& c) {
  using Point = CGAL::Exact_predicates_inexact_constructions_kernel::Point_2;
  return CGAL::orientation(Point(a.x, a.y), Point(b.x, b.y), Point(c.x, c.y));
}

}  // namespace sitehull
