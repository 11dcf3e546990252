#pragma once
// The wrap's pseudo-angles found many at a time, by SINGLE divisions where
// the sums they divide by are exact and by estimates in double elsewhere,
// each either settled (the SINGLE that PseudoAngle stores, bit for bit) or
// left to PseudoAngle itself. The rules that make them safe are written out
// in angle_filter.cpp.
#include <cstddef>
#include <span>

#include "core/arrays.hpp"

namespace core {

// Whether every coordinate of `points` is 0 or of a magnitude from 2^-30 up
// to below 2^31: there no stored difference is subnormal and nothing leaves
// the SINGLE range, so PseudoAngle between any two of them raises no error
// and the estimates hold. Elsewhere the wrap computes every pseudo-angle
// with PseudoAngle.
bool InAngleFilterDomain(std::span<const Point> points);

// The pseudo-angles from `origin` to points[0..count-1], origin and points
// in the domain above: theta[i] gets PseudoAngle(origin, points[i]) (bit
// for bit, but that coincident points may give -0 for its +0), or NaN where
// the estimate cannot settle it. Returns the number of NaNs; when there are
// none, *chosen gets what the selector below gives for theta and `above`.
// theta must have room for count rounded up to a multiple of kAngleBlock;
// the slots past count get +0.
using AngleEstimator = std::size_t (*)(Point origin, const Point* points, std::size_t count, float above,
                                       float* theta, std::size_t* chosen);

// The first smallest of theta[0..count-1] that lies strictly between
// `above` and 360, or count when none does (theta holds no NaN, `above` is
// not below 0). The slots past count, up to the next multiple of
// kAngleBlock, are read and must not lie above `above` (+0 does not).
// count is below 2^31.
using AngleSelector = std::size_t (*)(const float* theta, std::size_t count, float above);

inline constexpr std::size_t kAngleBlock = 8;

struct AngleFilter {
  const char* name;
  AngleEstimator estimate;
  AngleSelector select;
};

// The estimators this processor runs: the portable one first, then the
// ones for its vector units ("avx2" on x86-64 processors that have it).
std::span<const AngleFilter> AngleFilters();

// The one the wrap uses: the last of AngleFilters().
const AngleFilter& ChosenAngleFilter();

}  // namespace core
