#pragma once
// Ext: the evaluation type, a 64-bit significand with rounding to nearest,
// ties to even. Where `long double` is exactly that format (x86 with GCC or
// Clang) it is used directly; elsewhere, or when TEXTIO_SOFT_EXT is defined
// (the build option SITEHULL_SOFT_EXT), Ext is the software type SoftExt,
// which gives the same results bit for bit.
//
// Whatever type Ext is, it offers: construction from float, double and the
// integer types, all exact; + - * / and unary -, each rounding once to
// nearest even, and the compound assignments += -= *= /=; the exact
// comparisons == != < <= > >=; and the free functions
//   ExtToFloat(x)    one rounding to float, nearest even, subnormals included,
//                    +-inf beyond the float range;
//   ExtToDouble(x)   one rounding to double, the same way;
//   ExtSqrt(x)       correctly rounded square root (NaN below zero);
//   ExtAbs(x)        absolute value;
//   ExtRoundEven(x)  the nearest integral value, ties to even, as an Ext;
//   ExtIsNan(x)      whether x is the result of an invalid operation.
// Code must use nothing else. In particular SoftExt has no conversion out of
// it (long double would convert silently): every rounding to a stored type
// goes through ExtToFloat / ExtToDouble. A build with SITEHULL_SOFT_EXT=ON
// checks this on x86 too. kExtIsSoftware tells which type a build has.
#include <cfloat>
#include <cmath>  // both ways, so that what includes this sees the same names
#include <cstdint>
#include <limits>

#if defined(TEXTIO_SOFT_EXT) || LDBL_MANT_DIG != 64

#include "textio/arith/soft_ext.hpp"

namespace textio {
using Ext = SoftExt;
inline constexpr bool kExtIsSoftware = true;
}  // namespace textio

#else

namespace textio {

using Ext = long double;
inline constexpr bool kExtIsSoftware = false;

inline float ExtToFloat(Ext x) { return static_cast<float>(x); }
inline double ExtToDouble(Ext x) { return static_cast<double>(x); }
inline Ext ExtSqrt(Ext x) { return std::sqrt(x); }
inline Ext ExtAbs(Ext x) { return std::fabs(x); }
inline Ext ExtRoundEven(Ext x) { return std::nearbyint(x); }
inline bool ExtIsNan(Ext x) { return std::isnan(x); }

}  // namespace textio

#endif
