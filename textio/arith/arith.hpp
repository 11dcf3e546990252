#pragma once
// The arithmetic of stored values.
//
// Every number a program keeps is a SINGLE (32-bit IEEE float) or an INTEGER
// (16-bit two's complement). Formulas are evaluated in Ext, a type with a
// 64-bit significand that rounds to nearest, ties to even, and the result is
// rounded to SINGLE once, where it is stored. The double rounding (first to
// 64 bits, then to 24) is part of every reported value: never evaluate a
// SINGLE formula in float arithmetic.
//
// Arithmetic faults are run-time errors, not special values:
//   Store beyond the SINGLE range, ToInteger out of range, 0 / 0   -> 6
//   nonzero / 0                                                  -> 11
//   square root of a negative number, a subnormal SINGLE loaded  -> 5
#include <bit>
#include <cmath>
#include <cstdint>

#include "textio/arith/ext.hpp"
#include "textio/run/runerror.hpp"

namespace textio {

using SINGLE = float;
using INTEGER = std::int16_t;

// Raises the arithmetic error `number`; kept out of line so that the checks
// below stay small enough to inline on the hot paths.
[[noreturn]] void RaiseArithmeticError(int number);

// Widens a stored SINGLE for evaluation. A subnormal value is refused with
// error 5; every other value enters exactly.
inline Ext Load(SINGLE value) {
  // Subnormal: a zero exponent field with a nonzero fraction. Tested on the
  // bits, which is cheaper than a classification and shares its test with
  // the widening.
  const auto bits = std::bit_cast<std::uint32_t>(value);
  if ((bits & 0x7F800000u) == 0 && (bits & 0x007FFFFFu) != 0) RaiseArithmeticError(err::kIllegalFunctionCall);
  return Ext(value);
}

// Rounds an evaluated value to SINGLE (nearest, ties to even). A magnitude
// that rounds beyond the SINGLE range raises error 6; one too small for it
// becomes 0 or the nearest subnormal, without an error.
inline SINGLE Store(Ext value) {
  const float rounded = ExtToFloat(value);
  if (!std::isfinite(rounded)) RaiseArithmeticError(err::kOverflow);  // NaN too
  return rounded;
}

// Rounds to INTEGER, nearest with ties to even (2.5 -> 2, 3.5 -> 4); a result
// outside -32768..32767 raises error 6.
INTEGER ToInteger(Ext value);

// a / b: error 11 when b is 0 and a is not, error 6 when both are 0.
inline Ext Divide(Ext a, Ext b) {
  if (b == Ext(0)) RaiseArithmeticError(a == Ext(0) ? err::kOverflow : err::kDivisionByZero);
  return a / b;
}

// Square root; error 5 for a negative operand.
Ext SquareRoot(Ext a);

// INTEGER counters and indexes wrap in 16 bits without a test.
inline INTEGER WrapInteger(int value) { return static_cast<INTEGER>(value); }

}  // namespace textio
