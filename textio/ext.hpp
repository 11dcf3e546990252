#pragma once
// Ext: the evaluation type, a 64-bit significand with rounding to nearest,
// ties to even. On x86-64 with GCC or Clang `long double` is exactly the
// extended format and is used directly.
//
// Whatever type Ext is, it offers: construction from float, double and int;
// + - * / and unary -, all rounding to nearest even; == != < <= > >=; and the
// free functions below.
#include <cmath>
#include <cstdint>
#include <limits>

namespace textio {

static_assert(std::numeric_limits<long double>::digits == 64,
              "long double must have a 64-bit significand here");
using Ext = long double;

// Rounds once to float, nearest even, subnormals included; +-inf beyond range.
inline float ExtToFloat(Ext x) { return static_cast<float>(x); }
// Rounds once to double, nearest even.
inline double ExtToDouble(Ext x) { return static_cast<double>(x); }
// Correctly rounded square root of a non-negative value.
inline Ext ExtSqrt(Ext x) { return std::sqrt(x); }
inline Ext ExtAbs(Ext x) { return std::fabs(x); }
// Nearest integer, ties to even, as an Ext value.
inline Ext ExtRoundEven(Ext x) { return std::nearbyint(x); }
inline bool ExtIsNan(Ext x) { return std::isnan(x); }

}  // namespace textio
