// The exact model on its own: its roundings, and the values that the
// programs' documentation works out by hand. The differential tests trust
// the model, so it must not share a fault with the production code.
#include "tests/exact_reference.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace exact {
namespace {

Value Q(long num, long den = 1) { return Value{mpq_class(num, den), num < 0}; }

TEST(ExactModel, RoundsToNearestEvenAt64And24Bits) {
  // 2^64 + 1 is a tie below 2^64 + 2 ... (the halfway case rounds to even).
  mpq_class two64(1);
  mpq_mul_2exp(two64.get_mpq_t(), two64.get_mpq_t(), 64);
  EXPECT_EQ(Ext(Value{two64 + 1}).q, two64);           // half an ulp (ulp 2): to even
  EXPECT_EQ(Ext(Value{two64 + 3}).q, two64 + 4);       // 1.5 ulp: to even, up
  EXPECT_EQ(Ext(Value{two64 - 1}).q, two64 - 1);       // 64 bits: exact
  EXPECT_EQ(Store(Q(16777217)), 16777216.0f);          // 2^24 + 1: tie, to even
  EXPECT_EQ(Store(Q(16777219)), 16777220.0f);
  EXPECT_EQ(Store(Q(1, 10)), 0.1f);
  EXPECT_EQ(Store(Q(-1, 3)), -1.0f / 3);
  // Double rounding: 1 + 2^-24 + 2^-70 is above the SINGLE tie, but at 64
  // bits it becomes the tie itself, which then rounds to even.
  mpq_class x = mpq_class(1) + mpq_class(1, 1 << 24);
  mpq_class tiny(1);
  mpq_div_2exp(tiny.get_mpq_t(), tiny.get_mpq_t(), 70);
  EXPECT_EQ(Store(Value{x + tiny}), 1.0f + 0x1p-23f);
  EXPECT_EQ(Store(Ext(Value{x + tiny})), 1.0f);
}

TEST(ExactModel, RangeErrorsAndSignedZeros) {
  EXPECT_EQ(Store(Value{mpq_class(1, 3) * mpq_class(1e-45)}), 0.0f);   // below the subnormals
  EXPECT_TRUE(std::signbit(Store(Value{mpq_class(-1, 3) * mpq_class(1e-45), true})));
  EXPECT_EQ(Store(Value{mpq_class(0x1p-140)}), 0x1p-140f);             // a subnormal is kept
  try {
    Store(Value{mpq_class(3.5e38)});
    ADD_FAILURE() << "no overflow";
  } catch (const RefError& e) {
    EXPECT_EQ(e.number, 6);
  }
  for (const auto& [a, error] : {std::pair{Q(1), 11}, std::pair{Q(0), 6}}) {
    try {
      Divide(a, Q(0));
      ADD_FAILURE() << "no error";
    } catch (const RefError& e) {
      EXPECT_EQ(e.number, error);
    }
  }
  try {
    Load(1e-40f);
    ADD_FAILURE() << "subnormal loaded";
  } catch (const RefError& e) {
    EXPECT_EQ(e.number, 5);
  }
  EXPECT_EQ(Store(SquareRoot(Q(2))), std::sqrt(2.0f));
  EXPECT_EQ(Ext(SquareRoot(Q(25000000))).q, 5000);
}

Points WorkOf(const std::vector<Pt>& pts) {
  Points w(101);
  for (std::size_t i = 0; i < pts.size(); ++i) w[i + 1] = pts[i];
  return w;
}

TEST(ExactModel, WorkedValues) {
  EXPECT_EQ(PseudoAngle({0, 0}, {3, 1}), 22.5f);
  EXPECT_EQ(PseudoAngle({0, 0}, {1, 2}), 60.0f);
  EXPECT_EQ(PseudoAngle({0, 0}, {1, -1}), 315.0f);
  // The 1000 x 1000 square near (500000, 4000000): 875520 after rounding.
  Points square = WorkOf({{501000, 4000000}, {501000, 4001000}, {500000, 4001000}, {500000, 4000000}, {501000, 4000000}});
  EXPECT_EQ(PolygonArea(4, square), 875520.0f);
  Points pentagon = WorkOf({{0, 0}, {5, 1}, {0, 2}, {0, 4}, {3, 0}});
  EXPECT_EQ(WrapHull(pentagon, 5), 5);
  EXPECT_EQ(pentagon[4], (Pt{0, 2}));
  // The worked PATCHSUM example: 7125000 square feet in acres.
  Points five = WorkOf({{0, 0}, {3000, 500}, {2500, 3000}, {-500, 2000}, {1000, 1000}});
  EXPECT_EQ(TotalArea(5, five, PatchsumRule()), 163.56748962402344f);
  const struct {
    YearRule rule;
    std::vector<Pt> sites;
    float area;
  } years[] = {
      {HulrepRule(false), {{0, 0}, {3000, 4000}}, 1.5707999467849731f},
      {HulrepRule(false), {{0, 0}, {30, 40}}, 0.1f},
      {PatchsumRule(), {{0, 0}, {100000, 0}}, 7.21212100982666f},
      {PatchsumRule(), {{0, 0}, {13865, 0}}, 1.0f},
      {PatchsumRule(), {{0, 0}, {0, 13866}}, 1.000032663345337f},
      {PatchsumRule(), {{0, 0}, {100, 0}, {200, 0}}, 1.0f},
      {HulrepRule(true), {{1, 1}}, 0.1f},
  };
  for (const auto& y : years) {
    Points w = WorkOf(y.sites);
    EXPECT_EQ(EvaluateYear(static_cast<int>(y.sites.size()), w, y.rule), y.area);
  }
  EXPECT_EQ(HulrepDivisor(true), 107639.1041670972f);
  EXPECT_NEAR(PatchsumShare(1.0f, 163.56748962402344f), 6.113684E-03, 5e-10);
  EXPECT_EQ(HulrepShare(0.1f, 0.1f), 100.0f);
}

}  // namespace
}  // namespace exact
