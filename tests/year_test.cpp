/*
 * Checks the area of a single year and the total area against tables of expected float values,
 * under the parameters of both programs. Each table row takes the same path: WorkOf copies its
 * sites into a new work array, the function under test gets the site count, that array and a
 * scratch point, and the result is compared without tolerance. A change in the order of rounding
 * can therefore fail a row even when the formula is still right.
 */
#include "core/year.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "hulrep/params.hpp"
#include "patchsum/params.hpp"

namespace core {
namespace {

// The work array counts from 1, so sites[0] lands in work(1); an empty list leaves the array as
// constructed.
PointArray WorkOf(const std::vector<Point>& sites) {
  PointArray work;
  for (std::size_t i = 0; i < sites.size(); ++i) work(static_cast<int>(i) + 1) = sites[i];
  return work;
}

const YearParams kPatchsum = patchsum::MakeYearParams();
const YearParams kHulrepMetres = hulrep::MakeYearParams(hulrep::Unit::kMetres);

// The 1000-foot square near (500000, 4000000): hull area 875520 after
// rounding, listed so that the wrap keeps all four corners.
const std::vector<Point> kSquare = {
    {501000, 4000000}, {501000, 4001000}, {500000, 4001000}, {500000, 4000000}};

TEST(EvaluateYear, RuleByNumberOfSites) {
  const struct {
    const char* what;
    // Selects divisor and minimums: 5000 x 3.1416 / 10000 = 1.5708 stands for kHulrepMetres, while
    // 5000 x 3.1416 / 43560 = 0.36 for kPatchsum is raised to 1. The metres minimum is 0.1 for one
    // or two sites but 1 from three on.
    const YearParams* params;
    std::vector<Point> sites;
    // The square pins the rounding loss too: 875520 / 43560 = 20.099 and 875520 / 10000 = 87.552,
    // where the exact 1000000 would give 22.957 and 100.
    float area;
  } cases[] = {
      {"none", &kPatchsum, {}, 0},
      {"none", &kHulrepMetres, {}, 0},
      {"one site, wherever", &kPatchsum, {{123456, 7654321}}, 1.0f},
      {"one site, wherever", &kHulrepMetres, {{-5, 0}}, 0.1f},
      // Two sites: distance x 3.1416 / divisor, stored once, then the minimum.
      {"5000 m", &kHulrepMetres, {{0, 0}, {3000, 4000}}, 1.5707999467849731f},
      {"500 m, above the minimum", &kHulrepMetres, {{0, 0}, {300, 400}}, 0.15707999467849731f},
      {"50 m, raised", &kHulrepMetres, {{0, 0}, {30, 40}}, 0.1f},
      {"coincident", &kHulrepMetres, {{8, 9}, {8, 9}}, 0.1f},
      {"5000 ft, raised", &kPatchsum, {{0, 0}, {3000, 4000}}, 1.0f},
      {"100000 ft", &kPatchsum, {{0, 0}, {100000, 0}}, 7.21212100982666f},
      {"13865 ft, just below", &kPatchsum, {{0, 0}, {13865, 0}}, 1.0f},
      {"13866 ft, just above", &kPatchsum, {{0, 0}, {0, 13866}}, 1.000032663345337f},
      // Three or more: the hull area / divisor, then the minimum.
      {"collinear", &kPatchsum, {{0, 0}, {100, 0}, {200, 0}}, 1.0f},
      {"collinear", &kHulrepMetres, {{0, 0}, {100, 0}, {200, 0}}, 1.0f},
      {"square", &kPatchsum, kSquare, 20.09917449951172f},
      {"square", &kHulrepMetres, kSquare, 87.552001953125f},
      {"hull of 0.5 ha, raised", &kHulrepMetres, {{100, 0}, {100, 100}, {0, 0}}, 1.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PointArray work = WorkOf(c.sites);
    Point scratch;
    EXPECT_EQ(EvaluateYear(static_cast<INTEGER>(c.sites.size()), work, scratch, *c.params),
              c.area);
  }
}

// The rule that decided each year and the vertices behind it. A hull area
// exactly at the minimum is not replaced, so it is the hull's own.
TEST(EvaluateYear, TellsTheRuleAndTheVertices) {
  const struct {
    const char* what;
    std::vector<Point> sites;
    YearRule rule;
    // From three sites on this counts hull corners, not sites, so three on one line leave 1. The
    // last two rows straddle the minimum: 100 x 100 / 2 / 10000 = 0.5 is replaced, 100 x 200 / 2 /
    // 10000 = 1 is kept.
    int vertices;
  } cases[] = {
      {"none", {}, YearRule::kNone, 0},
      {"one site", {{5, 5}}, YearRule::kSingle, 1},
      {"a strip, raised", {{0, 0}, {30, 40}}, YearRule::kStripMinimum, 2},
      {"a strip, kept", {{0, 0}, {300, 400}}, YearRule::kStrip, 2},
      {"two sites at one place", {{7, 7}, {7, 7}}, YearRule::kStripMinimum, 2},
      {"the square", kSquare, YearRule::kHull, 4},
      {"on one line, leftmost first", {{0, 0}, {100, 0}, {200, 0}}, YearRule::kHullMinimum, 1},
      {"0.5 ha", {{100, 0}, {100, 100}, {0, 0}}, YearRule::kHullMinimum, 3},
      {"exactly 1 ha", {{100, 0}, {100, 200}, {0, 0}}, YearRule::kHull, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PointArray work = WorkOf(c.sites);
    Point scratch;
    // Declared inside the loop so that values left by the previous case cannot satisfy the checks.
    YearOutcome outcome;
    EvaluateYear(static_cast<INTEGER>(c.sites.size()), work, scratch, kHulrepMetres, &outcome);
    EXPECT_EQ(outcome.rule, c.rule);
    EXPECT_EQ(outcome.vertices, c.vertices);
  }
}

// The total has no minimum: whatever the hull gives is the area.
TEST(TotalArea, HullAreaInTheUnitWithoutMinimum) {
  const struct {
    const char* what;
    std::vector<Point> sites;
    const YearParams* params;
    // With five sites the hull leaves out (1000, 1000) and encloses 7125000, and 7125000 / 43560 =
    // 163.567. The collinear sites give 0 here, though EvaluateYear raises them to 1.
    float area;
  } cases[] = {
      {"five sites, one inside",
       {{0, 0}, {3000, 500}, {2500, 3000}, {-500, 2000}, {1000, 1000}},
       &kPatchsum,
       163.56748962402344f},
      {"square", kSquare, &kHulrepMetres, 87.552001953125f},
      {"one site", {{4, 4}}, &kPatchsum, 0},
      {"two sites", {{0, 0}, {3000, 4000}}, &kPatchsum, 0},
      {"collinear", {{0, 0}, {100, 0}, {200, 0}}, &kPatchsum, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PointArray work = WorkOf(c.sites);
    Point scratch;
    EXPECT_EQ(TotalArea(static_cast<INTEGER>(c.sites.size()), work, scratch, *c.params), c.area);
  }
}

}  // namespace
}  // namespace core
