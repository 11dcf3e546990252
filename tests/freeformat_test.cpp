#include "textio/format/freeformat.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace textio {
namespace {

TEST(FreeFormat, SingleExamples) {
  struct Case {
    float value;
    const char* text;
  };
  const Case cases[] = {
      {0.0f, " 0"},
      {0.1f, " .1"},
      {1.0f / 3.0f, " .3333333"},
      {2.0f / 3.0f, " .6666667"},
      {100.0f / 3.0f, " 33.33333"},
      {1000000.0f, " 1000000"},
      {10000000.0f, " 1E+07"},
      {12345678.0f, " 1.234568E+07"},
      {0.0000001f, " .0000001"},
      {0.00000001f, " 1E-08"},
      {0.00012345f, " 1.2345E-04"},
      {-2.5f, "-2.5"},
      {1.5E-10f, " 1.5E-10"},
      {-0.0f, " 0"},
      {12.5f, " 12.5"},
      {9999999.0f, " 9999999"},
      {0.01f, " .01"},       // .0099999997764...: the 7-digit rounding carries out of the first digit
      {1e-9f, " 1E-09"},     // 9.9999997e-10 carries the same way into exponent form
      {99999992.0f, " 9.999999E+07"},
      {1234.567f, " 1234.567"},
      {3.4028235e38f, " 3.402823E+38"},
      {1.17549435e-38f, " 1.175494E-38"},
  };
  for (const Case& c : cases) EXPECT_EQ(FreeFormat(c.value), c.text) << c.value;
}

TEST(FreeFormat, Integers) {
  struct Case {
    INTEGER value;
    const char* text;
  };
  const Case cases[] = {{0, " 0"}, {5, " 5"}, {-7, "-7"}, {1990, " 1990"}, {32767, " 32767"}, {-32768, "-32768"}};
  for (const Case& c : cases) EXPECT_EQ(FreeFormat(c.value), c.text) << c.value;
}

TEST(FreeFormat, SixtyFourBitUsesSixteenDigitsAndD) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {0.1, " .1"},
      {1.0 / 3.0, " .3333333333333333"},
      {1234567890123456.0, " 1234567890123456"},
      {1e16, " 1D+16"},
      {12345678901234567.0, " 1.234567890123457D+16"},
      {-1.5e-300, "-1.5D-300"},
  };
  for (const Case& c : cases) EXPECT_EQ(FreeFormat64(c.value), c.text) << c.value;
}

// The independent method. The C library prints a float's exact value when
// asked for 120 fraction digits (a float has at most 112 significant digits;
// the printed tail of zeros shows that nothing was rounded). The half-up
// roundings, to 16 and then to 7 digits, and the layout are done here on text.
struct Digits {
  std::string text;  // significant digits, no leading or trailing zeros; "0" for zero
  int point;         // the value is 0.text * 10^point
};

void RoundText(Digits& d, std::size_t n) {
  if (d.text.size() <= n) return;
  const bool up = d.text[n] >= '5';
  d.text.resize(n);
  for (std::size_t i = n; up && i-- > 0;) {
    if (d.text[i] != '9') {
      ++d.text[i];
      break;
    }
    d.text[i] = '0';
    if (i == 0) {
      d.text.insert(d.text.begin(), '1');
      ++d.point;
    }
  }
  while (d.text.size() > 1 && d.text.back() == '0') d.text.pop_back();
}

std::string ReferenceFreeFormat(float value) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "%.120e", static_cast<double>(std::fabs(value)));
  const std::string printed = buf;
  const std::size_t e_at = printed.find('e');
  if (printed.compare(e_at - 8, 8, "00000000") != 0) return "inexact reference: " + printed;
  Digits d{printed.substr(0, 1) + printed.substr(2, e_at - 2), std::stoi(printed.substr(e_at + 1)) + 1};
  while (d.text.size() > 1 && d.text.back() == '0') d.text.pop_back();
  const std::string sign = std::signbit(value) && value != 0 ? "-" : " ";
  if (value == 0) return sign + "0";
  RoundText(d, 16);
  RoundText(d, 7);
  const int c = static_cast<int>(d.text.size());
  const int e = d.point - c;  // the exponent of the last digit
  if (d.point > 7 || e > 7 || e < -7) {
    char exponent[16];
    std::snprintf(exponent, sizeof exponent, "E%+03d", d.point - 1);
    return sign + d.text.substr(0, 1) + (c > 1 ? "." + d.text.substr(1) : "") + exponent;
  }
  if (d.point <= 0) return sign + "." + std::string(static_cast<std::size_t>(-d.point), '0') + d.text;
  std::string whole = d.text + std::string(static_cast<std::size_t>(std::max(0, d.point - c)), '0');
  std::string text = sign + whole.substr(0, static_cast<std::size_t>(d.point));
  if (static_cast<std::size_t>(d.point) < whole.size()) text += "." + whole.substr(static_cast<std::size_t>(d.point));
  return text;
}

// Checks the positive patterns [first, last) by the reference, and each
// negative twin by the same text with a "-" in place of the blank.
std::uint64_t CountMismatches(std::uint32_t first, std::uint32_t last, std::uint32_t stride) {
  std::uint64_t mismatches = 0;
  for (std::uint64_t b = first; b < last; b += stride) {
    const float v = std::bit_cast<float>(static_cast<std::uint32_t>(b));
    const std::string expected = ReferenceFreeFormat(v);
    const std::string negative = v == 0 ? expected : "-" + expected.substr(1);
    if (FreeFormat(v) != expected || FreeFormat(-v) != negative) {
      if (++mismatches <= 5) ADD_FAILURE() << std::hex << b << ": " << FreeFormat(v) << " vs " << expected;
    }
  }
  return mismatches;
}

TEST(FreeFormat, MatchesExactReferenceOverFloatSample) {
  // Every exponent with edge and scattered significands, both signs.
  std::uint32_t lcg = 777;
  std::uint64_t mismatches = 0;
  for (std::uint32_t exponent = 0; exponent < 255; ++exponent) {
    std::vector<std::uint32_t> significands = {0, 1, 0x3FFFFF, 0x400000, 0x7FFFFF};
    for (int i = 0; i < 60; ++i) significands.push_back((lcg = lcg * 1664525u + 1013904223u) >> 9);
    for (std::uint32_t m : significands) {
      const std::uint32_t bits = exponent << 23 | m;
      mismatches += CountMismatches(bits, bits + 1, 1);
    }
  }
  // And a stride through all finite positive patterns.
  mismatches += CountMismatches(3, 0x7F800000, 40009);
  EXPECT_EQ(mismatches, 0u);
}

// Every float bit pattern; run by hand (a few minutes on all cores):
//   build-format/tests/freeformat_test --gtest_also_run_disabled_tests --gtest_filter='*Exhaustive*'
TEST(FreeFormat, DISABLED_ExhaustiveAgainstExactReference) {
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  constexpr std::uint32_t kEnd = 0x7F800000;  // the first non-finite pattern
  std::atomic<std::uint64_t> mismatches{0};
  std::atomic<std::uint32_t> next{0};
  constexpr std::uint32_t kChunk = 1u << 20;
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) {
    pool.emplace_back([&] {
      for (std::uint32_t first; (first = next.fetch_add(kChunk)) < kEnd;) {
        mismatches += CountMismatches(first, std::min(first + kChunk, kEnd), 1);
      }
    });
  }
  for (std::thread& t : pool) t.join();
  EXPECT_EQ(mismatches.load(), 0u);
}

}  // namespace
}  // namespace textio
