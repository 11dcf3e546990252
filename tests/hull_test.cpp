#include "core/hull.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/error_of.hpp"

namespace core {

// Found by the test framework for messages.
void PrintTo(const Point& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }

namespace {

using Points = std::vector<Point>;

TEST(PseudoAngle, GrowsCounterclockwiseFromPositiveX) {
  const struct {
    Point d;
    float angle;
  } cases[] = {
      {{1, 0}, 0},     {{3, 1}, 22.5},   {{1, 1}, 45},    {{0, 1}, 90},
      {{-1, 1}, 135},  {{-1, 0}, 180},   {{-1, -1}, 225}, {{0, -1}, 270},
      {{1, -1}, 315},  {{0, 0}, 0},      {{1, 2}, 60},    {{2, 4}, 60},
      {{-0.0f, 5}, 90}, {{7, -0.0f}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.d));
    EXPECT_EQ(PseudoAngle({0, 0}, c.d), c.angle);
    // Only the direction counts, not where it starts.
    EXPECT_EQ(PseudoAngle({500000, 4000000}, {500000 + c.d.x, 4000000 + c.d.y}), c.angle);
  }
}

TEST(PseudoAngle, RefusesSubnormalOperands) {
  const struct {
    Point p1, p2;
  } cases[] = {
      {{0, 0}, {1e-40f, 1}},
      {{0x1p-126f, 0}, {0x1.8p-126f, 0}},  // difference 2^-127 is subnormal
  };
  for (const auto& c : cases) {
    EXPECT_EQ(testing_support::ErrorOf([&] { PseudoAngle(c.p1, c.p2); }), 5);
  }
}

struct HullCase {
  Points points;  // Work(1..N) on entry
  Points hull;    // Work(1..M) on return
};

TEST(WrapHull, VerticesTieBreaksAndSentinel) {
  const HullCase cases[] = {
      // Square from its lower left corner: (1, 0) lies at pseudo-angle 0.
      {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{0, 0}, {1, 1}, {0, 1}}},
      // The first of two lowest points starts.
      {{{1, 0}, {0, 0}, {1, 1}, {0, 1}}, {{1, 0}, {1, 1}, {0, 1}, {0, 0}}},
      {{{0, 0}, {4, 0}, {0, 3}}, {{0, 0}, {0, 3}}},
      {{{4, 0}, {0, 0}, {0, 3}}, {{4, 0}, {0, 3}, {0, 0}}},
      // Equal angles: the lowest index wins, the farther point is then at P.
      {{{0, 0}, {2, 2}, {4, 4}, {4, 0}}, {{0, 0}, {2, 2}}},
      {{{0, 0}, {4, 4}, {2, 2}, {4, 0}}, {{0, 0}, {4, 4}, {2, 2}, {4, 0}}},
      // A point on the closing edge comes before the sentinel.
      {{{0, 0}, {5, 1}, {0, 2}, {0, 4}}, {{0, 0}, {5, 1}, {0, 4}, {0, 2}}},
      {{{0, 0}, {5, 1}, {0, 2}, {0, 4}, {3, 0}}, {{0, 0}, {5, 1}, {0, 4}, {0, 2}, {3, 0}}},
      // Copies of the start point and of another vertex.
      {{{0, 0}, {4, 1}, {0, 0}, {1, 4}}, {{0, 0}, {4, 1}, {1, 4}, {0, 0}}},
      {{{0, 0}, {4, 1}, {4, 1}, {1, 4}}, {{0, 0}, {4, 1}, {1, 4}}},
      // An interior point; the lowest point standing last.
      {{{0, 0}, {10, 1}, {5, 5}, {1, 10}, {3, 3}}, {{0, 0}, {10, 1}, {1, 10}}},
      {{{10, 1}, {5, 5}, {1, 10}, {3, 3}, {0, 0}}, {{0, 0}, {10, 1}, {1, 10}}},
      // Few points.
      {{}, {{-99, -99}}},  // N = 0: M = 1, whatever Work(1) holds
      {{{7, 8}}, {{7, 8}}},
      {{{0, 0}, {3, 5}}, {{0, 0}, {3, 5}}},
      {{{0, 0}, {0, 0}}, {{0, 0}}},
      {{{0, 0}, {5, 0}}, {{0, 0}}},
      {{{5, 0}, {0, 0}}, {{5, 0}, {0, 0}}},
      // One horizontal line.
      {{{0, 0}, {1, 0}, {2, 0}}, {{0, 0}}},
      {{{1, 0}, {0, 0}, {2, 0}}, {{1, 0}, {0, 0}}},
  };
  for (const HullCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.points));
    const int n = static_cast<int>(c.points.size());
    PointArray work;
    work.Fill({-99, -99});
    for (int i = 0; i < n; ++i) work(i + 1) = c.points[i];
    Point scratch;

    const INTEGER m = WrapHull(work, scratch, static_cast<INTEGER>(n));

    Points hull, all;
    for (int i = 1; i <= m; ++i) hull.push_back(work(i));
    EXPECT_EQ(hull, c.hull);
    EXPECT_EQ(work(n + 1), work(1)) << "sentinel";
    // The exchanges keep every point and touch nothing above the sentinel.
    for (int i = 1; i <= n; ++i) all.push_back(work(i));
    EXPECT_THAT(all, testing::UnorderedElementsAreArray(c.points));
    EXPECT_EQ(work(n + 2), (Point{-99, -99}));
  }
}

TEST(WrapHull, NeedsASlotForTheSentinel) {
  PointArray work;
  for (int i = 1; i <= 100; ++i) work(i) = {static_cast<float>(i), static_cast<float>(i % 7)};
  Point scratch;
  EXPECT_EQ(testing_support::ErrorOf([&] { WrapHull(work, scratch, 100); }), 9);
  // 99 points fit, the sentinel in slot 100.
  EXPECT_GE(WrapHull(work, scratch, 99), 3);
  EXPECT_EQ(work(100), work(1));
}

// Without a slot for the sentinel the search for the start point still
// runs over the slots there are, so a subnormal y among them is error 5
// before the missing slot's error 9; over the programs' 100 slots and over
// a span alike.
TEST(WrapHull, MissingSentinelSlotAfterTheSearch) {
  const struct {
    const char* what;
    int n;
    int slots;          // 100: the programs' PointArray, else a span of this length
    int subnormal_at;   // 1-based slot with a subnormal y, or 0
    int error;
  } cases[] = {
      {"100 of 100 slots", 100, 100, 0, 9},
      {"100 of 100 slots, slot 100 subnormal", 100, 100, 100, 5},
      {"150 of 100 slots, slot 100 subnormal", 150, 100, 100, 5},
      {"negative n", -1, 100, 1, 9},
      {"1000 of 1000", 1000, 1000, 0, 9},
      {"1000 of 1000, slot 1000 subnormal", 1000, 1000, 1000, 5},
      {"2000 of 1000, slot 1000 subnormal", 2000, 1000, 1000, 5},
      {"999 of 1000 with a subnormal inside", 999, 1000, 500, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Point> points(static_cast<std::size_t>(c.slots));
    for (int i = 0; i < c.slots; ++i) points[i] = {static_cast<float>(i), static_cast<float>(i % 7 + 1)};
    if (c.subnormal_at > 0) points[static_cast<std::size_t>(c.subnormal_at) - 1].y = 1e-40f;
    Point scratch;
    if (c.slots == PointArray::kCapacity) {
      PointArray work;
      for (int i = 1; i <= c.slots; ++i) work(i) = points[static_cast<std::size_t>(i) - 1];
      EXPECT_EQ(testing_support::ErrorOf([&] { WrapHull(work, scratch, static_cast<INTEGER>(c.n)); }), c.error);
    } else {
      EXPECT_EQ(testing_support::ErrorOf([&] { WrapHull(points, static_cast<std::size_t>(c.n), scratch); }),
                c.error);
    }
  }
}

}  // namespace
}  // namespace core
