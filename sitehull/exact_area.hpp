#pragma once
// The exact area of a polygon of sites, rounded once: twice the area is the
// shoelace sum of the vertices' coordinates taken as whole numbers on one
// scale per axis, and the area in a unit is that sum times the unit ratio's
// denominator over twice its numerator, rounded to the nearest double, ties
// to even. A fast path in 128-bit whole numbers may decline (coordinates
// too far apart for them, a result outside the normal doubles); GMP and
// MPFR then give the same value for any finite coordinates.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "core/arrays.hpp"

namespace sitehull {

using core::WrittenPoint;

// Square coordinate units in one reported area unit, as an exact ratio
// (43560 square feet in an acre; 10^12 / 9290304 square feet in a hectare).
struct UnitRatio {
  std::uint64_t numerator = 1;
  std::uint64_t denominator = 1;
};

// twice * 2^exponent / 2 in the unit of `ratio`, rounded to the nearest
// double (ties to even): the fast path, which declines when twice * the
// denominator needs more than 128 bits or the result is not a normal
// double.
std::optional<double> RoundAreaFast(__int128 twice, int exponent, UnitRatio ratio);
// The same by MPFR, for any values.
double RoundAreaExact(__int128 twice, int exponent, UnitRatio ratio);

// The exact area by big numbers alone (GMP, MPFR): the slow path, for any
// finite coordinates. Its buffers stay between calls.
class BigArea {
 public:
  BigArea();
  ~BigArea();
  BigArea(const BigArea&) = delete;
  BigArea& operator=(const BigArea&) = delete;

  // The area of the polygon whose vertices in order are `corners`; 0 for
  // fewer than three.
  double Of(std::span<const WrittenPoint> corners, UnitRatio ratio);

 private:
  struct Numbers;
  std::unique_ptr<Numbers> numbers_;
};

// The areas of polygons over one set of sites: the sites' coordinates are
// taken as whole numbers once, so a polygon's area is a 128-bit sum and one
// division, allocating nothing; BigArea where they do not fit.
class ExactArea {
 public:
  void SetSites(std::span<const WrittenPoint> sites);
  // The area of the polygon whose vertices in order are the sites at
  // `vertices`; 0 for fewer than three.
  double Of(std::span<const std::size_t> vertices, UnitRatio ratio);

 private:
  std::vector<WrittenPoint> sites_;
  // The coordinates as whole numbers on the scales 2^low_x_, 2^low_y_,
  // when every one fits in 62 bits and every polygon's sum in 127.
  bool whole_ = false;
  std::vector<std::int64_t> wx_, wy_;
  int low_x_ = 0, low_y_ = 0;
  std::vector<WrittenPoint> corners_;  // for BigArea
  BigArea big_;
};

}  // namespace sitehull
