/*
 * Moves values between storage and the evaluation type Ext, raising run-time error 5, 6 or 11 for
 * what it refuses.
 */
#include "textio/arith.hpp"

#include <cmath>

#include "textio/runerror.hpp"

namespace textio {

Ext Load(SINGLE value) {
  if (std::fpclassify(value) == FP_SUBNORMAL) RunError(5);
  return Ext(value);
}

SINGLE Store(Ext value) {
  if (ExtIsNan(value)) RunError(6);
  const float rounded = ExtToFloat(value);
  if (std::isinf(rounded)) RunError(6);
  return rounded;
}

INTEGER ToInteger(Ext value) {
  if (ExtIsNan(value)) RunError(6);
  const Ext rounded = ExtRoundEven(value);
  // The range is tested after rounding: 32767.4 becomes 32767, while 32767.5 ties to the even
  // 32768 and raises error 6.
  if (rounded < Ext(-32768) || rounded > Ext(32767)) RunError(6);
  return static_cast<INTEGER>(static_cast<int>(ExtToDouble(rounded)));
}

Ext Divide(Ext a, Ext b) {
  if (b == Ext(0)) RunError(a == Ext(0) ? 6 : 11);
  return a / b;
}

Ext SquareRoot(Ext a) {
  if (a < Ext(0)) RunError(5);
  return ExtSqrt(a);
}

}  // namespace textio
