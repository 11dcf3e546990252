#include "core/area.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/error_of.hpp"
#include "tests/exact_reference.hpp"

namespace core {
namespace {

// Work(1..M) from the vertices, closed by a copy of the first in Work(M+1).
PointArray Closed(const std::vector<Point>& vertices) {
  PointArray work;
  for (std::size_t i = 0; i < vertices.size(); ++i) work(static_cast<int>(i) + 1) = vertices[i];
  if (!vertices.empty()) work(static_cast<int>(vertices.size()) + 1) = vertices.front();
  return work;
}

TEST(PolygonArea, SignedShoelaceWithSingleAccumulator) {
  const struct {
    std::vector<Point> vertices;
    float area;
  } cases[] = {
      {{{1, 0}, {1, 1}, {0, 1}, {0, 0}}, 1},
      {{{0, 0}, {0, 1}, {1, 1}, {1, 0}}, -1},
      {{{4, 0}, {0, 3}, {0, 0}}, 6},
      {{{0, 0}, {1, 1}, {0, 1}}, 0.5},
      {{{0, 0}, {4, 4}, {2, 2}, {4, 0}}, -4},  // self-crossing
      // Rounding S to SINGLE after every step, one direction summed first.
      {{{501000, 4000000}, {501000, 4001000}, {500000, 4001000}, {500000, 4000000}}, 875520},
      // No enclosed area: exact products give 0, inexact ones a tiny value.
      {{{3, 5}, {7, 2}}, 0},
      {{{1.1f, 3.3f}}, 0x1.7ae148p-25f},
      {{}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.vertices.size());
    const PointArray work = Closed(c.vertices);
    EXPECT_EQ(PolygonArea(static_cast<INTEGER>(c.vertices.size()), work), c.area);
  }
}

// The shoelace with every step rounded from double to SINGLE: what the
// steps in double would give without their test for a midpoint.
float EveryStepInDouble(const std::vector<Point>& work, std::size_t m) {
  float s = 0;
  for (std::size_t i = 0; i < m; ++i) s = static_cast<float>(double{work[i].x} * work[i + 1].y + s);
  for (std::size_t i = 0; i < m; ++i) s = static_cast<float>(s - double{work[i + 1].x} * work[i].y);
  return s * 0.5f;
}

// Steps whose exact sum lies 2^-60 off a midpoint between two SINGLEs,
// nearer than a double can tell: the double lands on the midpoint and its
// tie goes to the even neighbour, the 64-bit sum stays on its side. The
// products are 2^-60 (2^36 + 1) = 1774001 x 38737 x 2^-60 and 2^-60
// (2^36 - 1) = 233415 x 294409 x 2^-60.
TEST(PolygonArea, StepsNextToASingleMidpoint) {
  const float a = std::ldexp(1774001.0f, -32), b = std::ldexp(38737.0f, -28);
  const float c = std::ldexp(233415.0f, -32), d = std::ldexp(294409.0f, -28);
  const std::vector<std::vector<Point>> cases = {
      {{1, 0}, {a, 1}, {0, b}},                  // 1 + 2^-24 + 2^-60: up from 1
      {{1 + 0x1p-23f, 0}, {c, 1}, {0, d}},       // 1 + 2^-23 + 2^-24 - 2^-60: stays below the even one
      {{1, b}, {a / 2, 1}, {0, 0}},              // 1 - 2^-25 - 2^-61, subtracted: down from 1
      {{-1, 0}, {-a, 1}, {0, b}},                // the first, negated
  };
  for (const auto& vertices : cases) {
    std::vector<Point> work = vertices;
    work.push_back(vertices.front());
    exact::Points reference(1);
    for (const Point& p : work) reference.push_back({p.x, p.y});
    const float expected = exact::PolygonArea(static_cast<int>(vertices.size()), reference);
    EXPECT_EQ(PolygonArea(work, vertices.size()), expected) << vertices[0].x;
    EXPECT_NE(EveryStepInDouble(work, vertices.size()), expected) << "not next to a midpoint: " << vertices[0].x;
  }
}

TEST(PolygonArea, RaisesArithmeticAndCapacityErrors) {
  PointArray big = Closed({{0, 0}, {2e19f, 0}, {2e19f, 2e19f}});
  PointArray full;
  const struct {
    INTEGER m;
    const PointArray* work;
    int error;
  } cases[] = {
      {3, &big, 6},     // a partial sum beyond the SINGLE range
      {100, &full, 9},  // Work(M+1) beyond the 100 slots
  };
  for (const auto& c : cases) {
    EXPECT_EQ(testing_support::ErrorOf([&] { PolygonArea(c.m, *c.work); }), c.error);
  }
  // Without the closing slot the first sum runs to the end of work before
  // the missing slot is error 9, so a sum beyond the range is error 6 first.
  const std::vector<Point> open_big = {{0, 0}, {2e19f, 2e19f}, {2e19f, 2e19f}};
  const std::vector<Point> open_small = {{0, 0}, {1, 0}, {1, 1}};
  EXPECT_EQ(testing_support::ErrorOf([&] { PolygonArea(open_big, 3); }), 6);
  EXPECT_EQ(testing_support::ErrorOf([&] { PolygonArea(open_small, 3); }), 9);
  EXPECT_EQ(PolygonArea(std::span<const Point>(), 0), 0.0f);
}

}  // namespace
}  // namespace core
