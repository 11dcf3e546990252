#include "textio/format/decimal.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "textio/run/runerror.hpp"
#include "tests/error_of.hpp"

namespace textio {
namespace {

float FromBits(std::uint32_t bits) { return std::bit_cast<float>(bits); }

// "-", digits and exponent in one comparable text: "-12e1".
std::string Show(const Decimal& d) {
  return (d.negative ? "-" : "") + std::string(d.Digits()) + "e" + std::to_string(d.exponent);
}

// The independent method: the C library prints the exact binary value when
// asked for enough digits (a float's expansion has at most 112 significant
// digits, a double's at most 767), and the 16-digit half-up rounding is done
// here on that text, digit by digit.
std::string ReferenceExpansion(double value, int precision) {
  std::vector<char> buf(static_cast<std::size_t>(precision) + 16);
  std::snprintf(buf.data(), buf.size(), "%.*e", precision, std::fabs(value));
  const std::string text = buf.data();
  const std::size_t e_at = text.find('e');
  std::string digits = text.substr(0, 1) + text.substr(2, e_at - 2);
  // The exactness argument: the printed text ends in zeros, so nothing was rounded.
  EXPECT_EQ(digits.substr(digits.size() - 8), "00000000") << text;
  int exponent = std::stoi(text.substr(e_at + 1)) - static_cast<int>(digits.size()) + 1;
  if (value == 0) return "0e0";
  if (digits.size() > 16) {
    const bool up = digits[16] >= '5';
    exponent += static_cast<int>(digits.size()) - 16;
    digits.resize(16);
    if (up) {
      // add one to the 16-digit integer with carries, then normalise
      int i = 15;
      while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9') digits[static_cast<std::size_t>(i--)] = '0';
      if (i < 0) digits.insert(digits.begin(), '1');
      else ++digits[static_cast<std::size_t>(i)];
    }
  }
  while (digits.size() > 1 && digits.back() == '0') {
    digits.pop_back();
    ++exponent;
  }
  return (std::signbit(value) ? "-" : "") + digits + "e" + std::to_string(exponent);
}

// A broad sample of float bit patterns: every sign and exponent with edge and
// scattered significands, and a stride through all patterns.
std::vector<std::uint32_t> SampleFloatBits() {
  std::vector<std::uint32_t> bits;
  std::uint32_t lcg = 12345;
  const std::uint32_t edges[] = {0, 1, 2, 3, 0x400000, 0x3FFFFF, 0x400001, 0x7FFFFE, 0x7FFFFF};
  for (std::uint32_t sign = 0; sign < 2; ++sign) {
    for (std::uint32_t exponent = 0; exponent < 255; ++exponent) {
      for (std::uint32_t m : edges) bits.push_back(sign << 31 | exponent << 23 | m);
      for (int i = 0; i < 40; ++i) {
        lcg = lcg * 1664525u + 1013904223u;
        bits.push_back(sign << 31 | exponent << 23 | (lcg >> 9));
      }
    }
  }
  for (std::uint64_t b = 7; b < (std::uint64_t{1} << 32); b += 65521) {
    if (((b >> 23) & 0xFF) != 0xFF) bits.push_back(static_cast<std::uint32_t>(b));
  }
  return bits;
}

TEST(DecimalExpansion, WorkedValues) {
  struct Case {
    float value;
    const char* expected;
  };
  const Case cases[] = {
      {3.14159f, "3141590118408203e-15"},
      {2.675f, "2674999952316284e-15"},
      {-12.345f, "-1234500026702881e-14"},
      {0.125f, "125e-3"},
      {120.0f, "12e1"},
      {0.0f, "0e0"},
      {-0.0f, "0e0"},  // zero has the sign character " "
      {1e10f, "1e10"},
      {std::numeric_limits<float>::max(), "3402823466385289e23"},
      {FromBits(1), "1401298464324817e-60"},  // the smallest subnormal
  };
  for (const Case& c : cases) EXPECT_EQ(Show(ExpandSingle(c.value)), c.expected) << c.value;
}

// An exact remainder of one half rounds up, where the nearest-even rule of
// the C library would round down.
TEST(DecimalExpansion, ExactHalfRoundsUp) {
  struct Case {
    std::uint32_t bits;
    const char* expected;
  };
  const Case cases[] = {
      {0x3DACBA00, "8433914184570313e-17"},  // 0.084339141845703125
      {0x33800000, "5960464477539063e-23"},  // 2^-24 = 5.9604644775390625e-8
      {0xB3800000, "-5960464477539063e-23"},
  };
  for (const Case& c : cases) EXPECT_EQ(Show(ExpandSingle(FromBits(c.bits))), c.expected) << std::hex << c.bits;
}

TEST(DecimalExpansion, CarryOutOfSixteenNines) {
  // 1e24 and 1e-299 as doubles begin with sixteen nines and a digit of 5 or
  // more: the carry runs out of the first digit (on the fast and the exact path).
  EXPECT_EQ(Show(ExpandDouble(1e24)), "1e24");
  EXPECT_EQ(Show(ExpandDouble(1e-299)), "1e-299");
  EXPECT_EQ(Show(ExpandDouble(std::nextafter(1.0, 0.0))), "9999999999999999e-16");
  EXPECT_EQ(Show(ExpandDouble(0.1)), "1e-1");
  EXPECT_EQ(Show(ExpandDouble(-std::numeric_limits<double>::denorm_min())), "-4940656458412465e-339");
}

TEST(DecimalExpansion, Integers) {
  struct Case {
    INTEGER value;
    const char* expected;
  };
  const Case cases[] = {{0, "0e0"}, {7, "7e0"}, {120, "12e1"}, {-32768, "-32768e0"}, {32767, "32767e0"}, {-10000, "-1e4"}};
  for (const Case& c : cases) EXPECT_EQ(Show(ExpandInteger(c.value)), c.expected) << c.value;
}

TEST(DecimalExpansion, NonFiniteIsOverflow) {
  for (const float v : {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
    EXPECT_EQ(testing_support::ErrorOf([&] { ExpandSingle(v); }), 6) << v;
  }
}

TEST(RoundDigits, OnTheDigitString) {
  struct Case {
    const char* digits;
    int exponent;
    int n;
    const char* expected;
  };
  const Case cases[] = {
      {"2674999952316284", -15, 3, "267e-2"},   // 2.675 to two decimals: 2.67
      {"1234500026702881", -14, 4, "1235e-2"},  // 12.345: 12.35
      {"125", -3, 2, "13e-2"},                  // 0.125: 0.13
      {"9996000289916992", -15, 3, "1e1"},      // 9.996: carry to 10.00
      {"9999999", 0, 3, "1e7"},                 // carry out of the first digit
      {"1049", 0, 3, "105e1"},
      {"1204", 0, 3, "12e2"},                   // trailing zeros removed again
      {"5", -1, 0, "1e0"},                      // n = 0: 0.5 becomes 1
      {"4", -1, 0, "0e0"},                      // n = 0: 0.4 becomes 0
      {"123", 5, 3, "123e5"},                   // short enough: unchanged
      {"123", 5, 7, "123e5"},
  };
  for (const Case& c : cases) {
    Decimal d;
    d.count = static_cast<int>(std::string_view(c.digits).size());
    std::copy_n(c.digits, d.count, d.digits.begin());
    d.exponent = c.exponent;
    EXPECT_EQ(Show(RoundDigits(d, c.n)), c.expected) << c.digits << " to " << c.n;
  }
  Decimal negative = ExpandSingle(-0.4f);
  EXPECT_EQ(Show(RoundDigits(negative, 0)), "-0e0");  // the sign survives a rounding to zero
}

TEST(AppendExponent, AtLeastTwoDigits) {
  struct Case {
    int exponent;
    const char* expected;
  };
  const Case cases[] = {{7, "E+07"}, {-8, "E-08"}, {0, "E+00"}, {38, "E+38"}, {-45, "E-45"}, {308, "E+308"}};
  for (const Case& c : cases) {
    std::string out;
    AppendExponent(out, 'E', c.exponent);
    EXPECT_EQ(out, c.expected);
  }
}

TEST(DecimalExpansion, MatchesExactReferenceOverFloatSample) {
  for (const std::uint32_t bits : SampleFloatBits()) {
    const float v = FromBits(bits);
    ASSERT_EQ(Show(ExpandSingle(v)), ReferenceExpansion(v, 120)) << std::hex << bits;
  }
}

TEST(DecimalExpansion, FastPathAgreesWithExactPathWhereItAccepts) {
  int accepted = 0;
  for (const std::uint32_t bits : SampleFloatBits()) {
    const bool negative = (bits >> 31) != 0;
    const int biased = static_cast<int>((bits >> 23) & 0xFF);
    const std::uint64_t m = (bits & 0x7FFFFF) | (biased != 0 ? 1u << 23 : 0u);
    const int q = biased != 0 ? biased - 150 : -149;
    Decimal fast;
    if (!detail::ExpandBinaryFast(negative, m, q, fast)) continue;
    ++accepted;
    ASSERT_EQ(Show(fast), Show(detail::ExpandBinaryExact(negative, m, q))) << std::hex << bits;
  }
  EXPECT_GT(accepted, 0);
}

TEST(DecimalExpansion, DoublesMatchExactReference) {
  std::uint64_t lcg = 99;
  for (int i = 0; i < 4000; ++i) {
    lcg = lcg * 6364136223846793005u + 1442695040888963407u;
    const double v = std::bit_cast<double>(lcg);
    if (!std::isfinite(v)) continue;
    ASSERT_EQ(Show(ExpandDouble(v)), ReferenceExpansion(v, 780)) << v;
  }
}

// Every float bit pattern against the reference; run by hand (minutes, all cores):
//   build-format/tests/decimal_test --gtest_also_run_disabled_tests --gtest_filter='*Exhaustive*'
TEST(DecimalExpansion, DISABLED_ExhaustiveAgainstExactReference) {
  constexpr std::uint64_t kEnd = std::uint64_t{1} << 32;
  constexpr std::uint64_t kChunk = 1u << 20;
  std::atomic<std::uint64_t> next{0};
  std::atomic<int> mismatches{0};
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < std::max(1u, std::thread::hardware_concurrency()); ++t) {
    pool.emplace_back([&] {
      for (std::uint64_t first; (first = next.fetch_add(kChunk)) < kEnd;) {
        for (std::uint64_t b = first; b < first + kChunk; ++b) {
          const float v = FromBits(static_cast<std::uint32_t>(b));
          if (!std::isfinite(v) || Show(ExpandSingle(v)) == ReferenceExpansion(v, 120)) continue;
          if (++mismatches <= 5) ADD_FAILURE() << std::hex << b;
        }
      }
    });
  }
  for (std::thread& t : pool) t.join();
  EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
}  // namespace textio
