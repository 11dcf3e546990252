#pragma once
// Free format: the untemplated text of a number item, without the blank that
// an output statement writes after it.
//
// A SINGLE is expanded to 16 digits (decimal.hpp) and rounded half up to 7 on
// that digit string. With c digits left and k = e + c digits before the point,
// it is written in exponent form when |e| > 7 or k > 7 ("1E+07",
// "1.234568E+07", "1E-08"), otherwise in fixed form without a zero before the
// point (".5", ".0000001", "1000000", "33.33333"). The sign character comes
// first: " " for zero and positive values, "-" for negative ones.
#include <string>

#include "textio/arith/arith.hpp"

namespace textio {

// Every finite SINGLE; an infinity or NaN raises error 6.
std::string FreeFormat(SINGLE value);

// " " or "-", then the digits of the magnitude (" 0", "-32768").
std::string FreeFormat(INTEGER value);

// A 64-bit value: 16 digits in place of 7, and the letter "D" in place of "E".
std::string FreeFormat64(double value);

}  // namespace textio
