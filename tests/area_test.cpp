#include "core/area.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "tests/error_of.hpp"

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
