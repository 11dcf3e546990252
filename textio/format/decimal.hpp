#pragma once
// The decimal expansion of a stored number: the small value type that sits
// between digit generation and printing.
//
// A number is a sign, a digit string D and an exponent e, with
// magnitude = D * 10^e. D has 1 to 16 digits and no trailing zeros; zero is
// D = "0", e = 0. Free format and number templates both start from it.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "textio/arith/arith.hpp"

namespace textio {

struct Decimal {
  static constexpr int kMaxDigits = 16;

  bool negative = false;  // the sign character: "-" when set, " " otherwise
  int count = 1;          // number of digits in D, 1 to kMaxDigits
  int exponent = 0;       // e
  std::array<char, kMaxDigits> digits{'0'};  // D as ASCII digits

  std::string_view Digits() const { return {digits.data(), static_cast<std::size_t>(count)}; }
  // k: the number of digits before the decimal point (e + number of digits).
  int IntegerDigits() const { return exponent + count; }
  bool IsZero() const { return count == 1 && digits[0] == '0'; }
};

// The expansion of a SINGLE: its exact binary value rounded to 16 significant
// digits, half up (a remainder of exactly half a unit of the 16th digit
// rounds up), trailing zeros removed. Zero of either sign gives " 0". Every
// finite value is accepted, subnormals included; an infinity or NaN (which no
// store can produce) raises error 6.
Decimal ExpandSingle(SINGLE value);

// The same for a 64-bit value: its exact value, 16 digits, half up.
Decimal ExpandDouble(double value);

// The decimal digits of an INTEGER, trailing zeros moved into e
// (120 gives D = "12", e = 1; -32768 gives "-", "32768", 0).
Decimal ExpandInteger(INTEGER value);

// Rounds D to n digits (n >= 0) on its digit string, never on a binary value.
// A D of n digits or fewer is returned unchanged. Otherwise the digits after
// the first n are dropped (e grows by their number) and, if the first dropped
// digit is 5 or more, 1 is added to the kept digits; a carry out of the first
// digit gives D = "1". With n = 0 the result is "1" (first digit 5 or more) or
// "0" with e = 0. Trailing zeros are removed again; the sign is kept, also
// when the result is "0".
Decimal RoundDigits(const Decimal& value, int n);

// Appends the exponent part of an exponent form: the letter, the sign "+" or
// "-", and at least two digits ("E+07", "E-08", "E+100").
void AppendExponent(std::string& out, char letter, int exponent);

namespace detail {
// The two ways of expanding m * 2^q (m < 2^53, -1074 <= q <= 971), exposed
// for tests that compare them. The fast one works in 128-bit integers and
// declines (returns false) when the first 17 digits cannot be had in them
// (values beyond about 2^128, or below about 1e-27 for a SINGLE); the exact
// one works in a big integer and always succeeds.
bool ExpandBinaryFast(bool negative, std::uint64_t m, int q, Decimal& out);
Decimal ExpandBinaryExact(bool negative, std::uint64_t m, int q);
}  // namespace detail

}  // namespace textio
