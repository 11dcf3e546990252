/*
 * Texts are fed to ParseNumber and the result is compared exactly with an expected value or
 * run-time error number. Parse folds both endings into one Outcome, so a table can mix values and
 * errors, and Check runs through such a table. The tables cover decimal and radix forms, type
 * marks, the scan limit, and precision and range; a pseudo-random sample is then checked against
 * the C library.
 */
#include "textio/format/parsenumber.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "textio/run/runerror.hpp"

namespace textio {
namespace {

std::string Blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// The parsed value, or the number of the run-time error raised instead.
struct Outcome {
  double value = 0;
  int error = 0;
  // Doubles are compared without tolerance, so a result one rounding step off fails. Negative and
  // positive zero still compare equal.
  bool operator==(const Outcome&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Outcome& o) {
  return o.error != 0 ? os << "error " << o.error : os << o.value;
}
Outcome Parse(const std::string& text) {
  try {
    return {ParseNumber(text), 0};
  } catch (const RunErrorRaised& e) {
    // The value is set to 0 to match what Error() builds; otherwise equal error numbers could
    // still compare unequal.
    return {0, e.number};
  }
}
Outcome Value(double v) { return {v, 0}; }
Outcome Error(int number) { return {0, number}; }

struct Case {
  std::string text;
  Outcome expected;
};

void Check(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(Parse(c.text), c.expected) << '"' << c.text << '"';
}

TEST(ParseNumber, DecimalForms) {
  // Blanks are skipped even inside a number, and scanning stops at the first character that cannot
  // continue it. An exponent without digits is dropped, so "1.5E+" gives 1.5, and a text without
  // mantissa digits gives 0.
  Check({
      {"  12.5", Value(12.5)},
      {"12.5  ", Value(12.5)},
      {"1 2.5", Value(12.5)},
      {"+12.5", Value(12.5)},
      {"1 2 3", Value(123)},
      {"- 5", Value(-5)},
      {"\t\n\r 1\r\n2", Value(12)},
      {"1e3", Value(1000)},
      {"1D3", Value(1000)},
      {"1d-3", Value(0.001)},
      {"1 E + 3", Value(1000)},
      {".5", Value(0.5)},
      {"-.5e1", Value(-5)},
      {"12abc", Value(12)},
      {"1,5", Value(1)},
      {"1.2.3", Value(1.2)},
      {"1.5E", Value(1.5)},
      {"1.5E+", Value(1.5)},
      {"1.5Ex", Value(1.5)},
      {"", Value(0)},
      {"abc", Value(0)},
      {"-", Value(0)},
      {".E5", Value(0)},
      {"0.000000000000000000001", Value(1e-21)},
      {"-0", Value(0)},
  });
  // The table cannot tell -0.0 from 0.0, so the sign bit is checked separately.
  EXPECT_FALSE(std::signbit(ParseNumber("-0")));
}

TEST(ParseNumber, RadixForms) {
  // A value that fits 16 bits is read as a signed 16-bit pattern: &H8000 is 32768 - 65536 =
  // -32768. Larger values are read as signed 32-bit patterns, so &HFFFFFFFF is -1.
  Check({
      {"&HFFFF", Value(-1)},
      {"&H1F", Value(31)},
      {"  &hff", Value(255)},
      {"&O17", Value(15)},
      {"&o17", Value(15)},
      {"&17", Value(15)},
      {"&H7FFF", Value(32767)},
      {"&H8000", Value(-32768)},
      {"&H10000", Value(65536)},        // beyond 16 bits: a 32-bit value
      {"&HFFFFFFFF", Value(-1)},
      {"&H80000000", Value(-2147483648.0)},
      {"&O37777777777", Value(-1)},
      {"&H100000000", Error(6)},        // beyond 32 bits
      {"&H 1F", Value(0)},              // no blanks in this form
      {"&H1F G", Value(31)},
      {"&8", Value(0)},                 // not an octal digit
      {"&", Value(0)},
      {"&HFFFF%", Value(-1)},
      {"&H10000%", Error(13)},
      {"&HFFFFFFFF&", Value(-1)},
  });
}

TEST(ParseNumber, TypeMarks) {
  // The marks % and & demand a plain whole number within the 16-bit or 32-bit signed range. A
  // point or exponent is refused even when the value is whole, as in "100.0%".
  Check({
      {"12!", Value(12)},
      {"12.5#", Value(12.5)},
      {"1E2!", Value(100)},
      {"100%", Value(100)},
      {"100 %", Value(100)},
      {"32767%", Value(32767)},
      {"-32768%", Value(-32768)},
      {"32768%", Error(13)},
      {"12.5%", Error(13)},
      {"100.0%", Error(13)},
      {"1E2%", Error(13)},
      {"2147483647&", Value(2147483647.0)},
      {"-2147483648&", Value(-2147483648.0)},
      {"2147483648&", Error(13)},
      {"1.0&", Error(13)},
  });
}

TEST(ParseNumber, ScanLimitAndNul) {
  // The NUL ends the number, since skipping it would give 123. Those literals are split so that
  // the 3 does not join the octal escape, and their length is passed because a plain C string
  // would stop at the NUL.
  Check({
      {Blanks(300) + "5", Value(5)},                // leading blanks do not count
      {"1" + Blanks(253) + "2", Value(12)},         // the "2" is the 255th character
      {"1" + Blanks(254) + "2", Value(1)},          // the 256th is not seen
      {"\r1" + Blanks(252) + "2", Value(12)},       // a leading carriage return counts
      {"\r1" + Blanks(253) + "2", Value(1)},
      {"12.5" + Blanks(251) + "%", Value(12.5)},    // a mark beyond the limit is not seen
      {std::string("12\0" "3", 4), Value(12)},
      {std::string("\0" "3", 2), Value(0)},
  });
}

TEST(ParseNumber, SignificantDigitsAndRange) {
  // Eighteen significant digits count. In the first case that leaves 2^60 + 124, below the
  // midpoint of 128 between doubles 256 apart. Underflow gives 0, overflow gives error 6, and a
  // zero mantissa stays 0 whatever its exponent.
  Check({
      // 2^60 + 129: the 19th digit is dropped before rounding, so the value
      // rounds down to 2^60 and not up to 2^60 + 256.
      {"1152921504606847105", Value(1152921504606846976.0)},
      {"123456789012345678901234567890", Value(123456789012345678e12)},
      {"0.1234567890123456789", Value(0.123456789012345678)},
      {"1.7976931348623157e308", Value(std::numeric_limits<double>::max())},
      {"4.9406564584124654E-324", Value(std::numeric_limits<double>::denorm_min())},
      {"1E-400", Value(0)},
      {"0E99999", Value(0)},
      {"1E99999999999999999999", Error(6)},
      {"1E400", Error(6)},
      {"-1.8e308", Error(6)},
  });
}

// The independent method: the C library's correctly rounded conversion, on
// numbers of at most 17 significant digits, where the two must agree.
TEST(ParseNumber, MatchesCorrectRoundingOverSample) {
  std::uint64_t lcg = 2024;
  // Unsigned arithmetic wraps modulo 2^64 by definition, and the fixed seed repeats the same
  // sample in each run. The shift discards the low bits, which are the least random ones in such a
  // generator.
  auto next = [&] { return (lcg = lcg * 6364136223846793005u + 1442695040888963407u) >> 11; };
  for (int i = 0; i < 20000; ++i) {
    const int digits = 1 + static_cast<int>(next() % 17);
    std::string mantissa;
    for (int d = 0; d < digits; ++d) mantissa += static_cast<char>('0' + next() % 10);
    // The point may land before the first digit or after the last, so forms such as ".12" and
    // "12." occur too.
    const auto point = static_cast<std::size_t>(next() % (mantissa.size() + 1));
    mantissa.insert(point, ".");
    // The range -340 to 319 reaches past both ends of what a double can hold.
    const int exponent = static_cast<int>(next() % 660) - 340;
    const std::string text = (next() % 2 != 0 ? "-" : "") + mantissa + "e" + std::to_string(exponent);
    const double expected = std::strtod(text.c_str(), nullptr);
    // strtod reports overflow as infinity, which corresponds to error 6 here. Adding 0.0 turns a
    // negative zero into a positive one.
    ASSERT_EQ(Parse(text), std::isinf(expected) ? Error(6) : Value(expected + 0.0)) << text;
  }
}

}  // namespace
}  // namespace textio
