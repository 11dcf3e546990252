/*
 * Rounds and takes roots of Ext values, refusing unusable operands through RunError first.
 */
#include "textio/arith/arith.hpp"

#include <cmath>

#include "textio/run/runerror.hpp"

namespace textio {

void RaiseArithmeticError(int number) { RunError(number); }

INTEGER ToInteger(Ext value) {
  // NaN would slip past both range comparisons below, so it is refused here.
  if (ExtIsNan(value)) RunError(err::kOverflow);
  const Ext rounded = ExtRoundEven(value);
  // Tested after rounding: -32768.5 becomes -32768 and passes, 32767.5 becomes 32768 and fails.
  if (rounded < Ext(-32768) || rounded > Ext(32767)) RunError(err::kOverflow);
  return static_cast<INTEGER>(static_cast<int>(ExtToDouble(rounded)));
}

Ext SquareRoot(Ext a) {
  if (a < Ext(0)) RunError(err::kIllegalFunctionCall);
  return ExtSqrt(a);
}

}  // namespace textio
