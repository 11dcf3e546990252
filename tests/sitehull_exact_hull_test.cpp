// The true hull against an exact reference written here on GMP rationals
// (a monotone chain with exact orientation, the shoelace in rationals): the
// same vertices and the area as the nearest double to the exact value, on
// constructed cases where the wrapping and 32-bit values go wrong (ties,
// lines, repeats, coordinates at 2^24 and far beyond) and on random sets
// of every kind the core's tests generate.
#include <gmpxx.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "sitehull/exact_hull.hpp"
#include "tests/random_sites.hpp"

namespace {

using sitehull::WrittenPoint;
using sitehull::TrueHull;
using sitehull::UnitRatio;

constexpr UnitRatio kSquareUnits{1, 1};
constexpr UnitRatio kAcres{43560, 1};
constexpr UnitRatio kHectaresOfFeet{1000000000000, 9290304};

mpq_class Cross(const WrittenPoint& o, const WrittenPoint& a, const WrittenPoint& b) {
  return (mpq_class(a.x) - o.x) * (mpq_class(b.y) - o.y) - (mpq_class(a.y) - o.y) * (mpq_class(b.x) - o.x);
}

// The extreme points counterclockwise from the lowest (then leftmost).
std::vector<WrittenPoint> ReferenceHull(std::vector<WrittenPoint> points) {
  std::sort(points.begin(), points.end(), [](const WrittenPoint& a, const WrittenPoint& b) {
    return a.y != b.y ? a.y < b.y : a.x < b.x;
  });
  points.erase(std::unique(points.begin(), points.end()), points.end());
  if (points.size() < 2) return points;
  // The monotone chain, by y: the right side going up, the left coming down.
  std::vector<WrittenPoint> hull;
  for (int pass = 0; pass < 2; ++pass) {
    const std::size_t base = hull.size();
    for (const WrittenPoint& p : points) {
      while (hull.size() >= base + 2 && Cross(hull[hull.size() - 2], hull.back(), p) <= 0) hull.pop_back();
      hull.push_back(p);
    }
    hull.pop_back();
    std::reverse(points.begin(), points.end());
  }
  return hull;
}

mpq_class ReferenceArea(const std::vector<WrittenPoint>& hull, UnitRatio ratio) {
  mpq_class twice = 0;
  for (std::size_t i = 0; i < hull.size(); ++i) {
    const WrittenPoint& a = hull[i];
    const WrittenPoint& b = hull[(i + 1) % hull.size()];
    twice += mpq_class(a.x) * b.y - mpq_class(b.x) * a.y;
  }
  return twice * mpz_class(std::to_string(ratio.denominator)) / (2 * mpz_class(std::to_string(ratio.numerator)));
}

// Whether `value` is a double nearest to the exact `q`.
bool IsNearest(double value, const mpq_class& q) {
  const mpq_class below = (mpq_class(value) + std::nextafter(value, -INFINITY)) / 2;
  const mpq_class above = (mpq_class(value) + std::nextafter(value, INFINITY)) / 2;
  return below <= q && q <= above;
}

std::vector<WrittenPoint> Corners(const TrueHull& hull, const std::vector<WrittenPoint>& points) {
  std::vector<WrittenPoint> corners;
  for (std::size_t i : hull.vertices()) corners.push_back(points[i]);
  return corners;
}

struct ExactCase {
  std::string label;
  std::vector<WrittenPoint> points;
  std::vector<WrittenPoint> hull;
  double area;  // in square units, exact
  friend void PrintTo(const ExactCase& c, std::ostream* os) { *os << c.label; }
};

class TrueHullExact : public ::testing::TestWithParam<ExactCase> {};

TEST_P(TrueHullExact, GivesTheExtremePointsAndTheExactArea) {
  const ExactCase& c = GetParam();
  TrueHull hull;
  hull.Build(c.points);
  EXPECT_EQ(Corners(hull, c.points), c.hull);
  EXPECT_EQ(hull.Area(kSquareUnits), c.area);
  EXPECT_TRUE(IsNearest(hull.Area(kAcres), mpq_class(c.area) / 43560));
}

constexpr double k24 = 16777216;           // 2^24: the next float is 2^24 + 2
constexpr double k60 = 1152921504606846976;  // 2^60: the next double is 2^60 + 256

INSTANTIATE_TEST_SUITE_P(
    Constructed, TrueHullExact,
    ::testing::Values(
        // The square that the wrapping turns into a triangle from (0, 0),
        // in both of the orders that the wrapping tells apart.
        ExactCase{"TiedSquare", {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}},
                  {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}, 1e6},
        ExactCase{"TiedSquareFromItsCorner", {{1000, 0}, {0, 0}, {1000, 1000}, {0, 1000}},
                  {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}, 1e6},
        ExactCase{"SitesOnEdgesAndInside", {{0, 0}, {500, 0}, {1000, 0}, {1000, 400}, {1000, 1000}, {300, 300}, {0, 1000}},
                  {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}, 1e6},
        ExactCase{"Collinear", {{2, 2}, {0, 0}, {5, 5}, {3, 3}, {1, 1}}, {{0, 0}, {5, 5}}, 0},
        ExactCase{"Level", {{3, 7}, {-1, 7}, {9, 7}}, {{-1, 7}, {9, 7}}, 0},
        ExactCase{"Repeats", {{4, 1}, {0, 0}, {4, 1}, {1, 4}, {0, 0}, {1, 4}, {2, 2}},
                  {{0, 0}, {4, 1}, {1, 4}}, 7.5},
        ExactCase{"OnePlace", {{7.25, -3}, {7.25, -3}, {7.25, -3}}, {{7.25, -3}}, 0},
        ExactCase{"None", {}, {}, 0},
        // A unit square at 2^24, where a float cannot tell its corners apart.
        ExactCase{"At2To24", {{k24, k24}, {k24 + 1, k24}, {k24 + 1, k24 + 1}, {k24, k24 + 1}},
                  {{k24, k24}, {k24 + 1, k24}, {k24 + 1, k24 + 1}, {k24, k24 + 1}}, 1},
        // A square of side 2^8 at 2^60, where a double holds every 256th
        // whole number, and a triangle there with a site on its long side.
        ExactCase{"At2To60", {{k60, k60}, {k60 + 256, k60}, {k60 + 256, k60 + 256}, {k60, k60 + 256}},
                  {{k60, k60}, {k60 + 256, k60}, {k60 + 256, k60 + 256}, {k60, k60 + 256}}, 65536},
        ExactCase{"OnTheSideAt2To60", {{k60, k60}, {k60 + 512, k60 + 512}, {k60 + 256, k60 + 512}, {k60 + 1024, k60 + 1024}},
                  {{k60, k60}, {k60 + 1024, k60 + 1024}, {k60 + 256, k60 + 512}}, 131072}),
    [](const auto& info) { return info.param.label; });

// A site set from the generator, as doubles of its texts.
std::vector<WrittenPoint> AsWritten(const std::vector<testing_support::Site>& sites) {
  std::vector<WrittenPoint> points;
  for (const auto& site : sites) {
    points.push_back({std::strtod(site.x.text.c_str(), nullptr), std::strtod(site.y.text.c_str(), nullptr)});
  }
  return points;
}

TEST(TrueHull, AgreesWithTheExactReferenceOnRandomSets) {
  testing_support::RandomSites random(21);
  TrueHull hull;
  const long cases = testing_support::CaseCount("SITEHULL_EXACT_SETS", 20000);
  for (long i = 0; i < cases; ++i) {
    const std::vector<WrittenPoint> points = AsWritten(random.Sites(random.Count()));
    SCOPED_TRACE("set " + std::to_string(i));
    hull.Build(points);
    const std::vector<WrittenPoint> expected = ReferenceHull(points);
    ASSERT_EQ(Corners(hull, points), expected);
    for (UnitRatio ratio : {kSquareUnits, kAcres, kHectaresOfFeet}) {
      const double area = hull.Area(ratio);
      ASSERT_TRUE(IsNearest(area, ReferenceArea(expected, ratio))) << area;
    }
  }
}

}  // namespace
