// The wrapping's hull against the true one, on the sets where the wrapping's
// tie rules decide: each set is wrapped by the core and hulled exactly, and
// the comparison must tell a lost vertex, another order or a crossing
// outline from a vertex that only repeats one or lies on an edge.
#include "sitehull/legacy_hull.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/hull.hpp"
#include "sitehull/exact_hull.hpp"

namespace {

using core::Point;

struct DiffersCase {
  std::string label;
  std::vector<Point> sites;  // in site-list order
  bool differs;
  friend void PrintTo(const DiffersCase& c, std::ostream* os) { *os << c.label; }
};

class LegacyHull : public ::testing::TestWithParam<DiffersCase> {};

TEST_P(LegacyHull, DiffersOnlyWhereTheOutlineDoes) {
  const DiffersCase& c = GetParam();
  std::vector<Point> work = c.sites;
  work.emplace_back();
  Point scratch;
  const std::size_t m = core::WrapHull(work, c.sites.size(), scratch);
  std::vector<core::WrittenPoint> written;
  for (const Point& p : c.sites) written.push_back({p.x, p.y});
  sitehull::TrueHull hull;
  hull.Build(written);
  std::vector<Point> truth;
  for (std::size_t i : hull.vertices()) truth.push_back(c.sites[i]);
  EXPECT_EQ(sitehull::LegacyHullDiffers(std::span(work).first(m), truth), c.differs);
}

INSTANTIATE_TEST_SUITE_P(
    WrappingOutcomes, LegacyHull,
    ::testing::Values(
        // (1000, 0) lies level with the start and is passed over.
        DiffersCase{"SquareFromItsLowerLeft", {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}, true},
        DiffersCase{"SquareFromItsLowerRight", {{1000, 0}, {0, 0}, {1000, 1000}, {0, 1000}}, false},
        DiffersCase{"InteriorSite", {{0, 0}, {10, 1}, {5, 5}, {1, 10}, {3, 3}}, false},
        // (0, 2) is taken on the closing edge: the same outline.
        DiffersCase{"SiteOnTheClosingEdge", {{0, 0}, {5, 1}, {0, 2}, {0, 4}}, false},
        // (2, 2) wins the tie by its index and (4, 4) is never reached.
        DiffersCase{"NearerSiteWinsTheTie", {{0, 0}, {2, 2}, {4, 4}, {4, 0}}, true},
        DiffersCase{"CrossingOutline", {{0, 0}, {4, 4}, {2, 2}, {4, 0}}, true},
        DiffersCase{"CopyOfTheStart", {{0, 0}, {4, 1}, {0, 0}, {1, 4}}, false},
        DiffersCase{"CopyOfAVertex", {{0, 0}, {4, 1}, {4, 1}, {1, 4}}, false},
        DiffersCase{"LevelLineLeftmostFirst", {{0, 0}, {3, 0}, {7, 0}}, true},
        DiffersCase{"LevelLineFromMidway", {{3, 0}, {0, 0}, {7, 0}}, true},
        DiffersCase{"LevelLineFromItsRightEnd", {{7, 0}, {0, 0}, {3, 0}}, false},
        DiffersCase{"AllAtOnePlace", {{2, 2}, {2, 2}, {2, 2}}, false}),
    [](const auto& info) { return info.param.label; });

}  // namespace
