#include "textio/arith/soft_ext.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

// The software evaluation type, tested directly whatever type Ext is.
// Part one pins rounding and special values with fixed cases on every
// processor, and the results over generated operands with a recorded
// digest; part two, where long double is the x87 extended format, compares
// every operation with the hardware over many random operands.

namespace textio {
namespace {

// Values in the tables are written as a hexadecimal integer significand and
// a binary exponent, "-0x8000000000000001p-63" = -(2^63 + 1) x 2^-63, or as
// "inf", "-inf", "nan", "-0x0p0".
SoftExt Parse(std::string_view text) {
  const bool negative = text.starts_with('-');
  if (negative) text.remove_prefix(1);
  if (text.empty()) return SoftExt();  // the unused operand of a unary case
  if (text == "inf") return SoftExt::Infinity(negative);
  if (text == "nan") return SoftExt::QuietNan();
  const std::string digits(text.substr(2, text.find('p') - 2));
  const long exponent = std::strtol(std::string(text.substr(text.find('p') + 1)).c_str(), nullptr, 10);
  return SoftExt::FromParts(negative, exponent, std::strtoull(digits.c_str(), nullptr, 16));
}

std::string Describe(SoftExt x) {
  if (x.IsNan()) return "nan";
  char text[48];
  if (x.IsInf()) return x.Negative() ? "-inf" : "inf";
  std::snprintf(text, sizeof text, "%s0x%016llxp%d", x.Negative() ? "-" : "",
                static_cast<unsigned long long>(x.Significand()), x.IsZero() ? 0 : x.Exponent() - 63);
  return text;
}

// The same value, bit for bit: a zero's sign counts, every NaN is alike.
bool Same(SoftExt a, SoftExt b) {
  if (a.IsNan() || b.IsNan()) return a.IsNan() && b.IsNan();
  return a.Negative() == b.Negative() && a.IsInf() == b.IsInf() && a.Exponent() == b.Exponent() &&
         a.Significand() == b.Significand();
}

SoftExt Apply(char op, SoftExt a, SoftExt b) {
  switch (op) {
    case '+': return a + b;
    case '-': return a - b;
    case '*': return a * b;
    case '/': return a / b;
    case 'r': return ExtSqrt(a);
    case 'e': return ExtRoundEven(a);
    case 'a': return ExtAbs(a);
    default: return -a;
  }
}

struct Case {
  char op;  // + - * /, r: square root, e: round to even integral, a: abs, n: negate
  const char* a;
  const char* b;
  const char* expected;
};

void ExpectCases(std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    const SoftExt result = Apply(c.op, Parse(c.a), Parse(c.b));
    EXPECT_TRUE(Same(result, Parse(c.expected)))
        << c.a << ' ' << c.op << ' ' << c.b << " gave " << Describe(result) << ", not " << c.expected;
  }
}

constexpr const char* kOne = "0x1p0";

TEST(SoftExtRounding, AdditionRoundsOnceToNearestEven) {
  ExpectCases({
      {'+', kOne, "0x1p-64", kOne},                                             // tie, even stays
      {'+', "0x8000000000000001p-63", "0x1p-64", "0x8000000000000002p-63"},     // tie, odd goes up
      {'+', kOne, "0x8000000000000001p-127", "0x8000000000000001p-63"},         // above the tie by a sticky bit
      {'-', kOne, "0x1p-65", kOne},                                             // tie below 1: 1 is even
      {'-', kOne, "0x3p-66", "0xffffffffffffffffp-64"},                         // 3/4 of an ulp below 1
      {'-', kOne, "0x1p-300", kOne},                                            // far below every rounding bit
      {'+', "0xffffffffffffffffp-63", "0x1p-64", "0x8000000000000000p-62"},     // tie carries into the exponent
      {'-', "0x8000000000000001p-63", kOne, "0x1p-63"},                         // total cancellation but one bit
      {'+', "-0x5p-1", "0x5p-1", "0x0p0"},                                      // x - x is +0
      {'-', "-0x0p0", "0x0p0", "-0x0p0"},
      {'+', "-0x0p0", "-0x0p0", "-0x0p0"},
      {'+', "0x0p0", "-0x0p0", "0x0p0"},
      {'+', "inf", "-inf", "nan"},
      {'-', "0x1p0", "inf", "-inf"},
      {'+', "nan", "0x1p0", "nan"},
  });
}

TEST(SoftExtRounding, ProductQuotientAndRootRoundOnce) {
  ExpectCases({
      {'*', "0x100000001p0", "0x100000001p0", "0x8000000100000000p1"},          // 2^64 + 2^33 + 1: tie, even
      {'*', "0x100000001p0", "0x100000003p0", "0x8000000200000002p1"},          // 2^64 + 2^34 + 3: tie, odd up
      {'*', "0xffffffffffffffffp0", "0xffffffffffffffffp0", "0xfffffffffffffffep64"},
      {'*', "-0x0p0", "0x5p0", "-0x0p0"},
      {'*', "0x0p0", "inf", "nan"},
      {'*', "-inf", "-0x2p0", "inf"},
      {'/', kOne, "0x3p0", "0xaaaaaaaaaaaaaaabp-65"},
      {'/', "0x2p0", "0x3p0", "0xaaaaaaaaaaaaaaabp-64"},
      {'/', "0x1p0", "0x0p0", "inf"},
      {'/', "0x1p0", "-0x0p0", "-inf"},
      {'/', "0x0p0", "0x0p0", "nan"},
      {'/', "inf", "inf", "nan"},
      {'/', "-0x1p0", "inf", "-0x0p0"},
      {'r', "0x2p0", "", "0xb504f333f9de6484p-63"},
      {'r', "0x1p-16401", "", "0xb504f333f9de6484p-8264"},
      {'r', "0xfffffffffffffffep0", "", "0xffffffffffffffffp-32"},  // just below the square of 2^32
      {'r', "-0x0p0", "", "-0x0p0"},
      {'r', "-0x1p-200", "", "nan"},
      {'r', "inf", "", "inf"},
      {'a', "-0x0p0", "", "0x0p0"},
      {'n', "0x0p0", "", "-0x0p0"},
  });
}

TEST(SoftExtRounding, RoundEvenKeepsHalvesEven) {
  ExpectCases({
      {'e', "0x5p-1", "", "0x2p0"},   {'e', "0x7p-1", "", "0x4p0"},      {'e', "-0x5p-1", "", "-0x2p0"},
      {'e', "0x1p-1", "", "0x0p0"},   {'e', "-0x1p-1", "", "-0x0p0"},    {'e', "0x3p-1", "", "0x2p0"},
      {'e', "0x1p-2", "", "0x0p0"},   {'e', "0x8000000000000001p-64", "", kOne},  // just above one half
      {'e', "0xffffffffffffffffp-64", "", kOne},
      {'e', "0xffffffffffffffffp-1", "", "0x1p63"},  // 2^63 - 1/2: the even neighbour carries
      {'e', "0xffffffffffffffffp0", "", "0xffffffffffffffffp0"},
      {'e', "-inf", "", "-inf"},
  });
}

TEST(SoftExtRounding, ToFloatRoundsOnceWithSubnormalsAndOverflow) {
  struct FloatCase {
    const char* value;
    float expected;
  };
  for (const FloatCase c : std::initializer_list<FloatCase>{
           {"0x8000008000000000p-63", 1.0f},            // float tie, even stays
           {"0x8000018000000000p-63", 0x1.000004p0f},   // float tie, odd goes up
           {"0x8000008000000001p-63", 0x1.000002p0f},
           {"0xffffff7fffffffffp64", FLT_MAX},
           {"0xffffff8000000000p64", INFINITY},         // the tie above FLT_MAX
           {"-0x1p128", -INFINITY},
           {"0x1p-149", 0x1p-149f},
           {"0x1p-150", 0.0f},                          // tie with zero
           {"-0x8000000000000001p-213", -0x1p-149f},
           {"0x3p-150", 0x1p-148f},                     // subnormal tie, odd goes up
           {"0xffffffp-150", 0x1p-126f},                // subnormal rounds up to the smallest normal
           {"-0x1p-151", -0.0f},
           {"0x1p-40000", 0.0f},
       }) {
    EXPECT_EQ(std::bit_cast<std::uint32_t>(ExtToFloat(Parse(c.value))), std::bit_cast<std::uint32_t>(c.expected))
        << c.value;
  }
  EXPECT_TRUE(std::isnan(ExtToFloat(SoftExt::QuietNan())));
  EXPECT_EQ(ExtToDouble(Parse("0x1fffffffffffffp-1075")), 0x1p-1022);  // subnormal tie carries
  EXPECT_EQ(ExtToDouble(Parse("0x8000000000000400p-63")), 1.0);         // double tie, even stays
}

// The 64-bit rounding of a sum lands exactly on a float midpoint, which the
// float rounding then settles by evenness: a different float from the one
// nearest to the exact sum. Reports depend on this.
TEST(SoftExtRounding, DoubleRoundingIsKept) {
  const SoftExt up = Parse("0x8000017fffffffffp-63") + Parse("0x3p-65");    // nearest: 1 + 2^-23
  const SoftExt down = Parse("0x8000008000000001p-63") - Parse("0x3p-65");  // nearest: 1 + 2^-23
  EXPECT_EQ(ExtToFloat(up), 0x1.000004p0f);
  EXPECT_EQ(ExtToFloat(down), 1.0f);
}

TEST(SoftExtValues, WideningIsExact) {
  EXPECT_TRUE(Same(SoftExt(0x1p-149f), Parse("0x1p-149")));
  EXPECT_TRUE(Same(SoftExt(-0x1.fffffep127f), Parse("-0xffffffp104")));
  EXPECT_TRUE(Same(SoftExt(-0.0f), Parse("-0x0p0")));
  EXPECT_TRUE(Same(SoftExt(0x1p-1074), Parse("0x1p-1074")));
  EXPECT_TRUE(Same(SoftExt(-INFINITY), Parse("-inf")));
  EXPECT_TRUE(SoftExt(std::numeric_limits<double>::quiet_NaN()).IsNan());
  EXPECT_TRUE(Same(SoftExt(std::int16_t{-32768}), Parse("-0x8000p0")));
  EXPECT_TRUE(Same(SoftExt(std::numeric_limits<std::int64_t>::min()), Parse("-0x1p63")));
  EXPECT_TRUE(Same(SoftExt(~std::uint64_t{0}), Parse("0xffffffffffffffffp0")));
}

// A sorted chain of values: every comparison must agree with the positions.
TEST(SoftExtValues, ComparisonsAreExactAndNanIsUnordered) {
  const std::vector<SoftExt> chain = {
      Parse("-inf"),    Parse("-0x1p1000000"), Parse("-0x8000000000000001p-63"), Parse("-0x1p0"),
      Parse("-0x1p-1000000"), Parse("0x0p0"),  Parse("0x1p-1000000"),           Parse("0xffffffffffffffffp-64"),
      Parse("0x1p0"),   Parse("0x8000000000000001p-63"), Parse("0x1p1000000"),   Parse("inf")};
  for (std::size_t i = 0; i < chain.size(); ++i) {
    for (std::size_t j = 0; j < chain.size(); ++j) {
      const SoftExt a = chain[i], b = chain[j];
      EXPECT_EQ(a < b, i < j) << i << ' ' << j;
      EXPECT_EQ(a <= b, i <= j) << i << ' ' << j;
      EXPECT_EQ(a > b, i > j) << i << ' ' << j;
      EXPECT_EQ(a >= b, i >= j) << i << ' ' << j;
      EXPECT_EQ(a == b, i == j) << i << ' ' << j;
      EXPECT_EQ(a != b, i != j) << i << ' ' << j;
    }
  }
  EXPECT_TRUE(Parse("-0x0p0") == Parse("0x0p0"));
  const SoftExt nan = SoftExt::QuietNan();
  EXPECT_FALSE(nan == nan || nan < nan || nan <= nan || nan > nan || nan >= nan || nan < 1 || nan >= 1);
  EXPECT_TRUE(nan != nan);
}

// Beyond its exponent range, far beyond any value the programs form, the
// type gives infinities and signed zeros instead of wrapping around.
TEST(SoftExtValues, ExponentRangeEndsInInfinityAndZero) {
  const SoftExt huge = SoftExt::FromParts(false, SoftExt::kMaxExponent - 63, ~std::uint64_t{0});
  const SoftExt tiny = SoftExt::FromParts(true, SoftExt::kMinExponent - 63, std::uint64_t{1} << 63);
  EXPECT_TRUE(huge.IsFinite() && !tiny.IsZero());
  EXPECT_TRUE(Same(huge * 2, SoftExt::Infinity(false)));
  EXPECT_TRUE(Same(huge + huge, SoftExt::Infinity(false)));
  EXPECT_TRUE(Same(huge / tiny, SoftExt::Infinity(true)));
  EXPECT_TRUE(Same(tiny * 0.5f, Parse("-0x0p0")));
  EXPECT_TRUE(Same(tiny / huge, Parse("-0x0p0")));
  EXPECT_TRUE(Same(tiny * tiny, Parse("0x0p0")));
  EXPECT_TRUE(Same(SoftExt::FromParts(false, SoftExt::kMaxExponent + 1, 1), SoftExt::Infinity(false)));
  EXPECT_EQ(ExtSqrt(huge).Exponent(), SoftExt::kMaxExponent / 2);
}

class Random {
 public:
  explicit Random(std::string_view name) {  // seeded from the name (FNV-1a), the same everywhere
    for (const char c : name) state_ = (state_ ^ static_cast<unsigned char>(c)) * 0x100000001B3;
  }
  std::uint64_t Bits() {  // splitmix64
    std::uint64_t z = state_ += 0x9E3779B97F4A7C15;
    z = (z ^ z >> 30) * 0xBF58476D1CE4E5B9;
    z = (z ^ z >> 27) * 0x94D049BB133111EB;
    return z ^ z >> 31;
  }
  int Below(int n) { return static_cast<int>((Bits() >> 32) * static_cast<std::uint64_t>(n) >> 32); }
  int Between(int low, int high) { return low + Below(high - low + 1); }
  bool Coin() { return Bits() >> 63; }

 private:
  std::uint64_t state_ = 0xCBF29CE484222325;
};

constexpr std::uint64_t kTop = std::uint64_t{1} << 63;

// bits with exactly one half at `position`: that bit set, all below it clear.
std::uint64_t PlantTie(std::uint64_t bits, int position) {
  const std::uint64_t half = std::uint64_t{1} << position;
  return (bits & ~(2 * half - 1)) | half | kTop;
}

// Random operands shaped to reach the hard cases of rounding: exact halves
// and near halves at the float and double rounding positions, sparse and
// extreme significands, exponents across the float, double and far x87
// ranges up to +-limit.
class Operands {
 public:
  Operands(std::string_view name, int limit) : random(name), limit_(limit) {}

  std::uint64_t Significand() {
    const std::uint64_t bits = random.Bits() | kTop;
    static constexpr std::uint64_t kEdges[] = {kTop, kTop + 1, ~std::uint64_t{0}, ~std::uint64_t{1},
                                               kTop | std::uint64_t{1} << 39, 0xFFFFFF8000000000};
    switch (random.Below(8)) {
      case 0: return bits;
      case 1: return bits & ~((std::uint64_t{1} << 40) - 1);  // a float's significand
      case 2: return bits & ~((std::uint64_t{1} << 11) - 1);  // a double's
      case 3: return kTop | std::uint64_t{1} << random.Below(63) | std::uint64_t{1} << random.Below(63);
      case 4: return kEdges[random.Below(6)];
      case 5: return PlantTie(bits, TiePosition());
      case 6: {
        const std::uint64_t tie = PlantTie(bits, TiePosition());
        return (tie + (random.Coin() ? 1 : ~std::uint64_t{0})) | kTop;
      }
      default: return bits & ~std::uint64_t{0} << random.Below(64);
    }
  }
  int TiePosition() { return random.Coin() ? random.Below(64) : random.Coin() ? 39 : 10; }

  int Exponent() {
    switch (random.Below(5)) {
      case 0: return random.Between(-70, 70);
      case 1: return random.Between(-160, 130);  // float range and below it
      case 2: return random.Between(-1080, 1030);
      case 3: return random.Between(-limit_, limit_);
      default: return random.Coin() ? random.Between(limit_ - 70, limit_) : random.Between(-limit_, 70 - limit_);
    }
  }

  // (The random draws are sequenced one statement each, here and below, so
  // that every processor draws the same operands.)
  SoftExt Value() {
    const bool negative = random.Coin();
    const int exponent = Exponent();
    return SoftExt::FromParts(negative, exponent - 63, Significand());
  }

  SoftExt Special() {
    const SoftExt specials[] = {SoftExt(), -SoftExt(), SoftExt::Infinity(false), SoftExt::Infinity(true),
                                SoftExt::QuietNan()};
    return specials[random.Below(5)];
  }

  // A value close to a in exponent and often in significand: operands that
  // cancel, or that align across the 64-bit boundary and put a tie or a
  // sticky bit just below a's last bit.
  SoftExt Near(SoftExt a) {
    static constexpr int kShifts[] = {0,  0,  0,  1,  1,  2,  3,  23, 24,  39,  40,  41,
                                      52, 53, 62, 63, 64, 65, 66, 88, 126, 127, 128, 129};
    const int shift = random.Below(4) == 0 ? random.Below(200) : kShifts[random.Below(std::size(kShifts))];
    const int exponent = std::max(a.Exponent() - shift, -limit_);
    std::uint64_t significand = Significand();
    if (random.Coin()) significand = (a.Significand() + (random.Bits() >> 56) - 128) | kTop;
    return SoftExt::FromParts(random.Coin(), exponent - 63, significand);
  }

  // Pairs of doubles, on which SoftExt computes in double arithmetic where
  // the result is exact. `combine` tells how the operation combines the
  // exponents: 1 adds them (a product), -1 subtracts them (a quotient), 0
  // neither (a sum). The pairs put the result at the edges of that path:
  // near the largest double, the smallest normal and below it; sums and
  // products of 53 and 54 bits; quotients next to a power of two, or (for
  // a quotient) whose 64-bit rounding lies close to a half.
  std::pair<SoftExt, SoftExt> DoublePair(int combine) {
    if (combine < 0 && random.Coin()) return QuotientNearHalf();
    static constexpr int kEdges[] = {1023, 1022, 1, 0, -1, -1021, -1022, -1023, -1060, -1074};
    int edge = kEdges[random.Below(std::size(kEdges))];
    edge += random.Between(-2, 2);
    // A sum lies at the edge with its larger operand; a product or quotient
    // is put there by the second operand's exponent.
    const int a_exponent = combine == 0 ? std::clamp(edge, -1074, 1023) : random.Between(-1074, 1023);
    const bool a_negative = random.Coin();
    const SoftExt a = FromDouble(a_negative, a_exponent, DoubleSignificand());
    const int exponent = combine > 0 ? edge - a_exponent : combine < 0 ? a_exponent - edge : a_exponent - random.Below(60);
    std::uint64_t significand = DoubleSignificand();
    // Close to a's significand: cancellation, a quotient next to 1 or 2.
    if (random.Coin()) significand = a.Significand() + (static_cast<std::uint64_t>(random.Between(-4, 4)) << 11);
    return {a, FromDouble(random.Coin(), std::clamp(exponent, -limit_, limit_), significand | kTop)};
  }

  Random random;

 private:
  // A significand that a double holds: at most 53 bits, often far fewer.
  std::uint64_t DoubleSignificand() { return (random.Coin() ? Significand() : random.Bits() | kTop) & ~std::uint64_t{0x7FF}; }

  // A double with the leading bit at 2^exponent, its bits below 2^-1074 cut.
  static SoftExt FromDouble(bool negative, int exponent, std::uint64_t significand) {
    const int cut = std::clamp(-1074 - (exponent - 63), 0, 63);
    return SoftExt::FromParts(negative, exponent - 63, (significand >> cut << cut) | kTop);
  }

  // a / b = Q + r / B in units of the last of 64 quotient bits, with r
  // from a few units to about 2^25 away from B / 2, across the distances
  // where the double estimate stops deciding: A x 2^s = Q B + r for 53-bit
  // A and odd B, so
  // A = r x 2^-s modulo B, with s = 63 for A >= B and 64 for A < B.
  std::pair<SoftExt, SoftExt> QuotientNearHalf() {
    for (;;) {
      const std::uint64_t b = (random.Bits() >> 11) | std::uint64_t{1} << 52 | 1;
      const auto offset_bits = static_cast<std::int64_t>(random.Bits());
      const std::int64_t offset = offset_bits >> random.Between(38, 61);
      const std::uint64_t r = b / 2 + static_cast<std::uint64_t>(offset);
      for (const int s : {63, 64}) {
        const std::uint64_t a0 = MultiplyModulo(r, PowerModulo((b + 1) / 2, s, b), b);
        const std::uint64_t a = s == 63 ? a0 + b : a0;  // A >= B needs the added B
        if (a >= std::uint64_t{1} << 53 || a < std::uint64_t{1} << 52 || (a >= b) != (s == 63)) continue;
        const int exponent = random.Between(-900, 900);
        const int a_exponent = exponent + random.Between(-3, 3);
        const bool a_negative = random.Coin();
        return {FromDouble(a_negative, a_exponent, a << 11), FromDouble(random.Coin(), exponent, b << 11)};
      }
    }
  }
  static std::uint64_t MultiplyModulo(std::uint64_t x, std::uint64_t y, std::uint64_t m) {
    return static_cast<std::uint64_t>(static_cast<unsigned __int128>(x) * y % m);
  }
  static std::uint64_t PowerModulo(std::uint64_t x, int power, std::uint64_t m) {
    std::uint64_t result = 1;
    for (; power; power >>= 1, x = MultiplyModulo(x, x, m)) {
      if (power & 1) result = MultiplyModulo(result, x, m);
    }
    return result;
  }

  int limit_;
};

// The same results on every processor. Where long double is not the x87
// format the differential comparison below cannot run; this digest of the
// results over generated operands, recorded where it did, stands in for it
// (a change to the generators needs a new digest, taken where the
// comparison passes).
TEST(SoftExtValues, ResultsAreTheSameOnEveryProcessor) {
  std::uint64_t digest = 0xCBF29CE484222325;
  const auto mix = [&digest](std::uint64_t v) { digest = (digest ^ v) * 0x100000001B3; };
  const auto mix_value = [&mix](SoftExt x) {
    if (x.IsNan()) return mix(1);  // NaN signs and payloads differ between processors
    mix(x.Negative());
    mix(x.IsInf());
    mix(x.Significand());
    mix(static_cast<std::uint32_t>(x.Exponent()));
    const float f = ExtToFloat(x);
    const double d = ExtToDouble(x);
    mix(std::bit_cast<std::uint32_t>(f));
    mix(std::bit_cast<std::uint64_t>(d));
  };
  Operands operands("digest", 8190);
  for (int i = 0; i < 300'000; ++i) {
    SoftExt a = operands.Value(), b = operands.Near(a);
    if (i % 3 == 0) std::tie(a, b) = operands.DoublePair(i % 2 ? 1 : -1);
    if (i % 3 == 1) b = operands.Value();
    if (i % 64 == 0) b = operands.Special();
    for (const SoftExt x : {a + b, a - b, a * b, a / b, ExtSqrt(ExtAbs(a)), ExtRoundEven(a)}) mix_value(x);
    mix((a < b) | (a <= b) << 1 | (a == b) << 2);
  }
  EXPECT_EQ(digest, 17715356745375574829u) << std::hex << digest;
}

#if LDBL_MANT_DIG == 64
// ---------------------------------------------------------------------------
// Differential comparison with the x87 extended format of long double.

using Hard = long double;

SoftExt ToSoft(Hard v) {
  std::uint64_t significand;
  std::uint16_t sign_exponent;
  std::memcpy(&significand, &v, 8);
  std::memcpy(&sign_exponent, reinterpret_cast<const char*>(&v) + 8, 2);
  const bool negative = sign_exponent >> 15;
  const int biased = sign_exponent & 0x7FFF;
  if (biased == 0x7FFF) return significand << 1 ? SoftExt::QuietNan() : SoftExt::Infinity(negative);
  // Zeros and denormals have the exponent of biased 1 and no leading bit.
  return SoftExt::FromParts(negative, std::max(biased, 1) - 16383 - 63, significand);
}

// For values inside the x87 normal range, which the generators keep to.
Hard ToHard(SoftExt x) {
  if (x.IsNan()) return std::numeric_limits<Hard>::quiet_NaN();
  if (x.IsInf()) return x.Negative() ? -HUGE_VALL : HUGE_VALL;
  const std::uint64_t significand = x.Significand();
  const auto sign_exponent =
      static_cast<std::uint16_t>(x.Negative() << 15 | (x.IsZero() ? 0 : x.Exponent() + 16383));
  Hard v = 0;
  std::memcpy(&v, &significand, 8);
  std::memcpy(reinterpret_cast<char*>(&v) + 8, &sign_exponent, 2);
  return v;
}

template <class T>
bool SameBits(T a, T b) {
  return std::isnan(a) ? std::isnan(b) : std::memcmp(&a, &b, sizeof a) == 0;
}

// The result, and its roundings to float and double, as the hardware has them.
bool SameResult(SoftExt soft, Hard hard) {
  return Same(soft, ToSoft(hard)) && SameBits(ExtToFloat(soft), static_cast<float>(hard)) &&
         SameBits(ExtToDouble(soft), static_cast<double>(hard));
}

// Operands per operation: 10 million, or SOFT_EXT_OPERANDS for a long run
// by hand, e.g. SOFT_EXT_OPERANDS=1000000000 tests/soft_ext_test (run the
// binary itself: ctest stops a test after 300 s). A normal build takes about
// 2 s per operation for 10 million, a sanitizer build about twice that.
std::uint64_t OperandCount() {
  const char* text = std::getenv("SOFT_EXT_OPERANDS");
  return text ? std::strtoull(text, nullptr, 10) : 10'000'000;
}

// Collects the first few mismatches for the report.
class Mismatches {
 public:
  void Add(const std::string& text) {
    if (count_++ < 8) first_ += text + '\n';
  }
  void Expect(const char* name, std::uint64_t operands) const {
    EXPECT_EQ(count_, 0u) << name << ": " << count_ << " of " << operands << " differ\n" << first_;
  }

 private:
  std::uint64_t count_ = 0;
  std::string first_;
};

// The hard cases that a run met, counted from the hardware's side.
struct Tally {
  std::uint64_t ties = 0;              // the exact result halfway between two 64-bit values
  std::uint64_t double_roundings = 0;  // float differs from the float nearest the exact result
  std::uint64_t float_subnormals = 0;
  std::uint64_t cancellations = 0;     // the result two or more binades below the larger operand
  std::uint64_t extremes = 0;          // an operand or the result beyond 2^+-16000

  // s is the hardware result, error the exact s-to-result error (its sign
  // at least; its size too when tie_possible).
  void Count(SoftExt a, SoftExt b, Hard s, Hard error, bool tie_possible, bool additive) {
    const int exponent = ToSoft(s).Exponent();
    extremes += std::max({std::abs(a.Exponent()), std::abs(b.Exponent()), std::abs(exponent)}) > 16000;
    if (s == 0 || exponent < -16000) return;  // the error terms may underflow there
    cancellations += additive && exponent <= std::max(a.Exponent(), b.Exponent()) - 2;
    ties += tie_possible && std::fabs(error) == std::ldexp(Hard{1}, exponent - 64);
    const float f = static_cast<float>(s);
    float_subnormals += std::fpclassify(f) == FP_SUBNORMAL;
    if (error == 0 || !std::isfinite(f) || f == s) return;
    const float other = std::nextafter(f, f < s ? INFINITY : -INFINITY);
    const bool midpoint = Hard{f} + Hard{other} == 2 * s;
    double_roundings += midpoint && (f > s) != (error > 0);
  }
  void Print(const char* name, std::uint64_t operands) const {
    std::printf("%-9s %llu operands: %llu ties, %llu double roundings, %llu float subnormals, "
                "%llu cancellations, %llu extreme exponents\n",
                name, static_cast<unsigned long long>(operands), static_cast<unsigned long long>(ties),
                static_cast<unsigned long long>(double_roundings),
                static_cast<unsigned long long>(float_subnormals),
                static_cast<unsigned long long>(cancellations), static_cast<unsigned long long>(extremes));
  }
};

// The exact result minus the hardware's rounded one, computed exactly
// with hardware operations (no underflow assumed).
Hard SumError(Hard a, Hard b, Hard s) {
  const Hard b_part = s - a;
  return (a - (s - b_part)) + (b - b_part);
}
Hard ProductError(Hard a, Hard b, Hard p) {
  const auto split = [](Hard x, Hard& high, Hard& low) {
    const Hard c = x * 4294967297.0L;  // 2^32 + 1: halves of 32 bits
    high = c - (c - x);
    low = x - high;
  };
  Hard ah, al, bh, bl;
  split(a, ah, al);
  split(b, bh, bl);
  return (((ah * bh - p) + ah * bl) + al * bh) + al * bl;
}
// q = a / b: the sign of the error is that of (a - q b) / b.
Hard QuotientError(Hard a, Hard b, Hard q) {
  const Hard p = q * b;
  const Hard remainder = (a - p) - ProductError(q, b, p);
  return b < 0 ? -remainder : remainder;
}

struct BinaryOp {
  const char* name;
  Hard (*hard)(Hard, Hard);
  SoftExt (*soft)(SoftExt, SoftExt);
  Hard (*error)(Hard a, Hard b, Hard result);
  int limit;  // operand exponents within +-limit keep every result inside the x87 range
  bool tie_possible;
  bool additive;
  int combine;  // how the result's exponent follows the operands': see Operands::DoublePair
};

void PrintTo(const BinaryOp& op, std::ostream* out) { *out << op.name; }

class SoftExtArithmeticMatchesHardware : public ::testing::TestWithParam<BinaryOp> {};

TEST_P(SoftExtArithmeticMatchesHardware, BitForBit) {
  const BinaryOp& op = GetParam();
  Operands operands(op.name, op.limit);
  Mismatches mismatches;
  Tally tally;
  const auto check = [&](SoftExt a, SoftExt b) {
    const Hard ha = ToHard(a), hb = ToHard(b);
    const Hard hard = op.hard(ha, hb);
    const SoftExt soft = op.soft(a, b);
    if (!SameResult(soft, hard)) {
      mismatches.Add(Describe(a) + ' ' + op.name + ' ' + Describe(b) + " = " + Describe(soft) +
                     ", hardware " + Describe(ToSoft(hard)));
    }
    tally.Count(a, b, hard, op.error(ha, hb, hard), op.tie_possible, op.additive);
  };
  const std::uint64_t n = OperandCount();
  for (std::uint64_t i = 0; i < n; ++i) {
    SoftExt a = operands.Value();
    SoftExt b = operands.random.Coin() ? operands.Near(a) : operands.Value();
    if (operands.random.Coin()) std::swap(a, b);
    if (operands.random.Below(64) == 0) (operands.random.Coin() ? a : b) = operands.Special();
    check(a, b);
    // And a quarter as many pairs of doubles, besides.
    if (i % 4 == 0) std::apply(check, operands.DoublePair(op.combine));
  }
  mismatches.Expect(op.name, n);
  tally.Print(op.name, n);
  if (n >= 1'000'000) {  // the generators must keep reaching the hard cases
    if (op.tie_possible) {
      EXPECT_GT(tally.ties, n / 10'000) << op.name;
    }
    EXPECT_GT(tally.float_subnormals, n / 1'000) << op.name;
    EXPECT_GT(tally.extremes, n / 100) << op.name;
    if (op.additive) {
      EXPECT_GT(tally.double_roundings, n / 1'000) << op.name;
      EXPECT_GT(tally.cancellations, n / 100) << op.name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Operations, SoftExtArithmeticMatchesHardware,
    ::testing::Values(
        BinaryOp{"add", [](Hard a, Hard b) { return a + b; }, [](SoftExt a, SoftExt b) { return a + b; },
                 SumError, 16382, true, true, 0},
        BinaryOp{"subtract", [](Hard a, Hard b) { return a - b; },
                 [](SoftExt a, SoftExt b) { return a - b; },
                 [](Hard a, Hard b, Hard s) { return SumError(a, -b, s); }, 16382, true, true, 0},
        BinaryOp{"multiply", [](Hard a, Hard b) { return a * b; },
                 [](SoftExt a, SoftExt b) { return a * b; },
                 [](Hard a, Hard b, Hard p) { return ProductError(a, b, p); }, 8190, true, false, 1},
        BinaryOp{"divide", [](Hard a, Hard b) { return a / b; }, [](SoftExt a, SoftExt b) { return a / b; },
                 QuotientError, 8190, false, false, -1}),
    [](const ::testing::TestParamInfo<BinaryOp>& info) { return std::string(info.param.name); });

TEST(SoftExtMatchesHardware, SquareRoot) {
  Operands operands("sqrt", 16382);
  Mismatches mismatches;
  Tally tally;
  const std::uint64_t n = OperandCount();
  for (std::uint64_t i = 0; i < n; ++i) {
    const SoftExt x = ExtAbs(operands.Value());
    const Hard hx = ToHard(x);
    const Hard hard = std::sqrt(hx);
    const SoftExt soft = ExtSqrt(x);
    if (!SameResult(soft, hard)) {
      mismatches.Add("sqrt " + Describe(x) + " = " + Describe(soft) + ", hardware " + Describe(ToSoft(hard)));
    }
    const Hard square = hard * hard;
    tally.Count(x, x, hard, (hx - square) - ProductError(hard, hard, square), false, false);
  }
  mismatches.Expect("sqrt", n);
  tally.Print("sqrt", n);
}

// Halves at the binary point and next to it, the carries of 2^63 - 1/2.
TEST(SoftExtMatchesHardware, RoundEven) {
  Operands operands("round", 16382);
  Mismatches mismatches;
  const std::uint64_t n = OperandCount();
  for (std::uint64_t i = 0; i < n; ++i) {
    const int exponent = operands.random.Between(-3, 66);
    std::uint64_t significand = operands.Significand();
    if (exponent >= -1 && exponent <= 62 && operands.random.Coin()) {
      significand = PlantTie(significand, 62 - exponent) + operands.random.Below(3) - 1;
    }
    const SoftExt x = SoftExt::FromParts(operands.random.Coin(), exponent - 63, significand | kTop);
    const Hard hard = std::nearbyint(ToHard(x));
    const SoftExt soft = ExtRoundEven(x);
    if (!SameResult(soft, hard)) {
      mismatches.Add("round " + Describe(x) + " = " + Describe(soft) + ", hardware " + Describe(ToSoft(hard)));
    }
  }
  mismatches.Expect("round", n);
}

// Values across the float and double ranges, their subnormals and the
// overflow boundary, with halves planted at the rounding position.
TEST(SoftExtMatchesHardware, RoundingToFloatAndDouble) {
  Operands operands("narrow", 16382);
  Mismatches mismatches;
  std::uint64_t float_subnormals = 0;
  const std::uint64_t n = OperandCount();
  for (std::uint64_t i = 0; i < n; ++i) {
    const bool to_float = operands.random.Coin();
    const int exponent = to_float ? operands.random.Between(-152, 129) : operands.random.Between(-1077, 1025);
    const int drop = (to_float ? 40 : 11) + std::max(0, (to_float ? -126 : -1022) - exponent);
    std::uint64_t significand = operands.Significand();
    if (drop <= 64 && operands.random.Coin()) {
      significand = (PlantTie(significand, drop - 1) + operands.random.Below(3) - 1) | kTop;
    }
    const SoftExt x = SoftExt::FromParts(operands.random.Coin(), exponent - 63, significand);
    if (!SameResult(x, ToHard(x))) mismatches.Add("narrow " + Describe(x));
    float_subnormals += std::fpclassify(ExtToFloat(x)) == FP_SUBNORMAL;
  }
  mismatches.Expect("narrow", n);
  std::printf("narrow    %llu operands: %llu float subnormals\n", static_cast<unsigned long long>(n),
              static_cast<unsigned long long>(float_subnormals));
}

TEST(SoftExtMatchesHardware, Widening) {
  Random random("widen");
  Mismatches mismatches;
  const std::uint64_t n = OperandCount();
  for (std::uint64_t i = 0; i < n; ++i) {
    const std::uint64_t bits = random.Bits();
    const auto f = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
    const auto d = std::bit_cast<double>(bits);
    const auto integer = static_cast<std::int64_t>(bits) >> random.Below(64);
    const std::uint64_t natural = bits >> random.Below(64);
    const auto small = static_cast<std::int16_t>(bits);
    if (!Same(SoftExt(f), ToSoft(f)) || !Same(SoftExt(d), ToSoft(d)) ||
        !Same(SoftExt(integer), ToSoft(static_cast<Hard>(integer))) ||
        !Same(SoftExt(natural), ToSoft(static_cast<Hard>(natural))) || !Same(SoftExt(small), ToSoft(small))) {
      mismatches.Add("widen " + std::to_string(bits));
    }
  }
  mismatches.Expect("widen", n);
}

TEST(SoftExtMatchesHardware, ComparisonsNegationAndAbs) {
  Operands operands("compare", 16382);
  Mismatches mismatches;
  const auto relations = [](auto a, auto b) {
    return (a < b) | (a <= b) << 1 | (a > b) << 2 | (a >= b) << 3 | (a == b) << 4 | (a != b) << 5;
  };
  const std::uint64_t n = OperandCount();
  for (std::uint64_t i = 0; i < n; ++i) {
    const SoftExt a = operands.Value();
    SoftExt b;
    switch (operands.random.Below(5)) {
      case 0: b = a; break;
      case 1: b = -a; break;
      case 2: b = operands.Near(a); break;
      case 3: b = operands.Special(); break;
      default: b = operands.Value();
    }
    const Hard ha = ToHard(a), hb = ToHard(b);
    if (relations(a, b) != relations(ha, hb) || relations(b, a) != relations(hb, ha) ||
        !Same(-b, ToSoft(-hb)) || !Same(ExtAbs(b), ToSoft(std::fabs(hb)))) {
      mismatches.Add("compare " + Describe(a) + ' ' + Describe(b));
    }
  }
  mismatches.Expect("compare", n);
}
#else
// The hardware reference is the x87 extended format, which this processor's
// long double is not.
TEST(SoftExtMatchesHardware, NeedsTheX87Format) {
  GTEST_SKIP() << "long double has a " << LDBL_MANT_DIG
               << "-bit significand here, not the x87 64-bit one: no hardware to compare with";
}
#endif

}  // namespace
}  // namespace textio
