#include "textio/arith/arith.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "textio/run/runerror.hpp"
#include "tests/error_of.hpp"

namespace textio {
namespace {

using testing_support::ErrorOf;

TEST(Arith, StoreRoundsOnceToNearestEven) {
  // 1 + 2^-24 is a tie between 1 and 1 + 2^-23: even wins.
  EXPECT_EQ(Store(Ext(1) + Ext(std::ldexp(1.0, -24))), 1.0f);
  EXPECT_EQ(Store(Ext(1) + Ext(3) * Ext(std::ldexp(1.0, -24))), 1.0f + std::ldexp(1.0f, -22));
}

TEST(Arith, DoubleRoundingIsKept) {
  // 1 + 2^-24 + 2^-70 lies just above the tie between 1 and 1 + 2^-23, so a
  // direct rounding to float gives 1 + 2^-23. Evaluated with a 64-bit
  // significand the 2^-70 is lost first, the tie remains, and even wins.
  const Ext sum = Ext(1) + Ext(std::ldexp(1.0, -24)) + Ext(std::ldexp(1.0, -70));
  EXPECT_EQ(Store(sum), 1.0f);
}

TEST(Arith, StoreBeyondRangeIsOverflow) {
  EXPECT_EQ(ErrorOf([] { Store(Ext(std::numeric_limits<float>::max()) * Ext(2)); }), 6);
  EXPECT_EQ(ErrorOf([] { Store(Ext(1e-50)); }), 0);
  EXPECT_EQ(Store(Ext(1e-50)), 0.0f);
  EXPECT_EQ(std::fpclassify(Store(Ext(1e-40))), FP_SUBNORMAL);
}

TEST(Arith, SubnormalOperandIsIllegal) {
  const float tiny = std::bit_cast<float>(std::uint32_t{1});
  EXPECT_EQ(ErrorOf([&] { Load(tiny); }), 5);
  EXPECT_EQ(ErrorOf([] { Load(0.0f); }), 0);
}

TEST(Arith, DivisionAndRootErrors) {
  EXPECT_EQ(ErrorOf([] { Divide(Ext(1), Ext(0)); }), 11);
  EXPECT_EQ(ErrorOf([] { Divide(Ext(0), Ext(0)); }), 6);
  EXPECT_EQ(ErrorOf([] { SquareRoot(Ext(-1)); }), 5);
  EXPECT_EQ(SquareRoot(Ext(25)), Ext(5));
}

TEST(Arith, ToIntegerRoundsHalfEvenAndChecksRange) {
  struct Case { double in; int out; };
  for (Case c : {Case{2.5, 2}, {3.5, 4}, {-2.5, -2}, {0.4999, 0}, {32767.4, 32767}, {-32768.5, -32768}}) {
    EXPECT_EQ(ToInteger(Ext(c.in)), c.out) << c.in;
  }
  EXPECT_EQ(ErrorOf([] { ToInteger(Ext(32767.5)); }), 6);
  EXPECT_EQ(ErrorOf([] { ToInteger(Ext(-32768.6)); }), 6);
}

TEST(Arith, CountersWrap) { EXPECT_EQ(WrapInteger(INTEGER{32767} + 1), -32768); }

}  // namespace
}  // namespace textio
