// The wrap's filtered pseudo-angles: every estimate that a filter settles
// against PseudoAngle, bit for bit, and the filtered wrap against the wrap
// that takes every pseudo-angle from PseudoAngle and against the exact
// model, on the exact model's random site sets and on constructed cases
// where the estimates come within their bound.
//
// SITEHULL_FILTER_SETS=N runs N random site sets instead of the default
// (10^7 by hand).
#include "core/angle_filter.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/hull.hpp"
#include "tests/error_of.hpp"
#include "tests/exact_reference.hpp"
#include "tests/random_sites.hpp"

namespace core {
namespace {

using Points = std::vector<Point>;

std::string Describe(const Points& points) {
  std::ostringstream os;
  os << std::hexfloat;
  for (const Point& p : points) os << "(" << p.x << ", " << p.y << ") ";
  return os.str();
}

// What the estimates of one run met.
struct Counts {
  long settled = 0;
  long unsettled = 0;
  long mismatches = 0;
};

// The same SINGLE, but that coincident points may give a zero of the other
// sign (no zero is ever above the last edge's pseudo-angle).
bool SameAngle(float estimate, float exact) {
  if (estimate == 0 && exact == 0) return true;
  return std::bit_cast<std::uint32_t>(estimate) == std::bit_cast<std::uint32_t>(exact);
}

// Every filter's estimates from each of `points` to all of them against
// PseudoAngle. The points lie in the filter's domain.
void CheckEstimates(const Points& points, Counts& counts) {
  std::vector<float> theta(points.size() + kAngleBlock);
  std::vector<float> exact(points.size());
  for (const AngleFilter& filter : AngleFilters()) {
    for (std::size_t o = 0; o < points.size(); ++o) {
      const Point origin = points[o];
      for (std::size_t i = 0; i < points.size(); ++i) exact[i] = PseudoAngle(origin, points[i]);
      // The choice above the pseudo-angle to the next point, as a pass of
      // the wrap takes it: the first smallest strictly between it and 360.
      const float above = exact[(o + 1) % points.size()];
      std::size_t expected = points.size();
      for (std::size_t i = 0; i < points.size(); ++i) {
        if (exact[i] > above && exact[i] < 360 && (expected == points.size() || exact[i] < exact[expected])) {
          expected = i;
        }
      }
      std::size_t chosen = 0;
      const std::size_t reported = filter.estimate(origin, points.data(), points.size(), above, theta.data(), &chosen);
      std::size_t unsettled = 0;
      for (std::size_t i = 0; i < points.size(); ++i) {
        if (std::isnan(theta[i])) {
          ++unsettled;
          continue;
        }
        if (!SameAngle(theta[i], exact[i]) && ++counts.mismatches <= 10) {
          ADD_FAILURE() << filter.name << " from (" << std::hexfloat << origin.x << ", " << origin.y << ") to ("
                        << points[i].x << ", " << points[i].y << "): estimate " << theta[i] << ", PseudoAngle "
                        << exact[i];
        }
      }
      EXPECT_EQ(reported, unsettled) << filter.name;
      if (unsettled == 0 && chosen != expected && ++counts.mismatches <= 10) {
        ADD_FAILURE() << filter.name << " chose " << chosen << ", not " << expected << ", from point " << o
                      << " of " << Describe(points);
      }
      counts.settled += static_cast<long>(points.size() - unsettled);
      counts.unsettled += static_cast<long>(unsettled);
    }
  }
}

// The wrap over `points` with each filter, against the wrap with
// PseudoAngle alone: the same M, the same work array, the same error.
void CheckWraps(const Points& points) {
  const auto wrap = [&](const AngleFilter* filter, Points& work, std::size_t& m) {
    work = points;
    work.emplace_back();
    Point scratch;
    return testing_support::ErrorOf([&] { m = WrapHull(work, points.size(), scratch, WrapOptions{.filter = filter}); });
  };
  Points exact_work;
  std::size_t exact_m = 0;
  const int exact_error = wrap(nullptr, exact_work, exact_m);
  for (const AngleFilter& filter : AngleFilters()) {
    Points work;
    std::size_t m = 0;
    const int error = wrap(&filter, work, m);
    EXPECT_EQ(error, exact_error) << filter.name << ": " << Describe(points);
    if (error == 0 && exact_error == 0) {
      EXPECT_EQ(m, exact_m) << filter.name << ": " << Describe(points);
      EXPECT_EQ(work, exact_work) << filter.name << ": " << Describe(points);
    }
  }
}

// The default wrap (the chosen filter) against the exact model.
void CheckAgainstModel(const Points& points) {
  Points work = points;
  work.emplace_back();
  exact::Points reference(points.size() + 2);
  for (std::size_t i = 0; i < points.size(); ++i) reference[i + 1] = {points[i].x, points[i].y};
  Point scratch;
  std::size_t m = 0;
  const int error = testing_support::ErrorOf([&] { m = WrapHull(work, points.size(), scratch); });
  int reference_error = 0;
  int reference_m = 0;
  try {
    reference_m = exact::WrapHull(reference, static_cast<int>(points.size()));
  } catch (const exact::RefError& e) {
    reference_error = e.number;
  }
  ASSERT_EQ(error, reference_error) << Describe(points);
  if (error != 0) return;
  ASSERT_EQ(m, static_cast<std::size_t>(reference_m)) << Describe(points);
  for (std::size_t i = 0; i <= points.size(); ++i) {
    EXPECT_EQ(work[i], (Point{reference[i + 1].x, reference[i + 1].y})) << "Work(" << i + 1 << ") of " << Describe(points);
  }
}

Points PointsOf(const std::vector<testing_support::Site>& sites) {
  Points points;
  for (const auto& s : sites) points.push_back({s.x.value, s.y.value});
  return points;
}

TEST(AngleFilter, PortableFirstAndChosenLast) {
  ASSERT_FALSE(AngleFilters().empty());
  EXPECT_STREQ(AngleFilters().front().name, "portable");
  EXPECT_EQ(&ChosenAngleFilter(), &AngleFilters().back());
  std::printf("filters:");
  for (const AngleFilter& filter : AngleFilters()) std::printf(" %s", filter.name);
  std::printf("\n");
}

TEST(AngleFilter, DomainKeepsEveryStepFreeOfErrors) {
  const struct {
    float value;
    bool inside;
  } cases[] = {
      {0.0f, true},
      {-0.0f, true},
      {0x1p-30f, true},
      {-0x1p-30f, true},
      {0x1.fffffep-31f, false},  // just below 2^-30
      {0x1.fffffep30f, true},    // the largest below 2^31
      {0x1p31f, false},
      {-0x1p31f, false},
      {1e-40f, false},  // subnormal
      {6123456.75f, true},
      {INFINITY, false},
      {NAN, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(InAngleFilterDomain(Points{{c.value, 1.0f}}), c.inside);
    EXPECT_EQ(InAngleFilterDomain(Points{{1.0f, c.value}}), c.inside);
  }
  EXPECT_TRUE(InAngleFilterDomain(Points{}));
}

// The slots after the last candidate hold +0, which no selection takes.
TEST(AngleFilter, PaddingHoldsZero) {
  const Points points = {{1, 2}, {3, -4}, {-5, 6}};
  for (const AngleFilter& filter : AngleFilters()) {
    std::vector<float> theta(kAngleBlock, -1.0f);
    std::size_t chosen = 0;
    EXPECT_EQ(filter.estimate({0, 0}, points.data(), points.size(), 0.0f, theta.data(), &chosen), 0u);
    for (std::size_t i = points.size(); i < kAngleBlock; ++i) {
      EXPECT_EQ(std::bit_cast<std::uint32_t>(theta[i]), 0u) << filter.name << " slot " << i;
    }
  }
}

TEST(AngleFilter, SelectionTakesTheFirstSmallestStrictlyAbove) {
  const struct {
    std::vector<float> theta;
    float above;
    std::size_t chosen;
  } cases[] = {
      {{10, 5, 7, 5}, 0, 1},          // ties: the first
      {{10, 5, 7, 5}, 5, 2},          // strictly above
      {{360, 360}, 0, 2},             // 360 is never taken
      {{0, -0.0f, 0}, 0, 3},          // nor a zero
      {{}, 0, 0},
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0.5f, 11, 12, 13, 14, 15, 16, 0.5f}, 0, 10},  // across blocks
      {{3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 2}, 2.5f, 0},
      {{90, 90.000008f, 89.999992f}, 89.999992f, 0},
      {{0, 0.5f, -0.0f}, -0.0f, 1},   // above -0 as above +0: no zero is above it
  };
  for (const AngleFilter& filter : AngleFilters()) {
    for (const auto& c : cases) {
      std::vector<float> theta = c.theta;
      theta.resize(c.theta.size() + kAngleBlock, 0.0f);
      EXPECT_EQ(filter.select(theta.data(), c.theta.size(), c.above), c.chosen)
          << filter.name << ", " << c.theta.size() << " candidates above " << c.above;
    }
  }
}

// The exact model's random site sets, those in the domain: every estimate
// from every site to every site, and the wraps.
TEST(AngleFilter, RandomSiteSetsAgreeWithPseudoAngle) {
  const long count = testing_support::CaseCount("SITEHULL_FILTER_SETS", 100000);
  testing_support::RandomSites random(20240601);
  Counts counts;
  long sets = 0, outside = 0;
  for (long i = 0; i < count && counts.mismatches == 0; ++i) {
    const Points points = PointsOf(random.Sites(random.Count()));
    if (!InAngleFilterDomain(points)) {
      ++outside;
      continue;
    }
    CheckEstimates(points, counts);
    if (i % 10 == 0) CheckWraps(points);
    ++sets;
  }
  EXPECT_EQ(counts.mismatches, 0);
  EXPECT_GT(sets, count / 2);
  EXPECT_GT(outside, 0);
  std::printf("%ld sets in the domain, %ld outside; %ld estimates settled, %ld left to PseudoAngle\n", sets,
              outside, counts.settled, counts.unsettled);
}

// A quotient dy / (|dx| + |dy|) within 2^-(48.5 + j) of a midpoint between
// two SINGLEs, for integers dx = A 2^j and dy = b below 2^24 (A near
// 2^24): with the
// midpoint M / 2^k (M odd, 2^24 <= M < 2^25), b 2^k - M (A 2^j + b) = s
// (s = +-1) makes the distance 1 / ((A 2^j + b) 2^k). So b is s over
// (2^k - M) modulo M 2^j, and A follows; cases where b or A is too large
// are skipped.
struct NearMidpoint {
  float dx, dy;
};

std::int64_t InverseModulo(std::int64_t a, std::int64_t modulus) {
  std::int64_t r0 = modulus, r1 = a % modulus, t0 = 0, t1 = 1;
  while (r1 != 0) {
    const std::int64_t q = r0 / r1;
    std::tie(r0, r1) = std::pair(r1, r0 - q * r1);
    std::tie(t0, t1) = std::pair(t1, t0 - q * t1);
  }
  return r0 == 1 ? (t0 % modulus + modulus) % modulus : -1;
}

std::vector<NearMidpoint> NearMidpoints(int j, int wanted, std::mt19937_64& rng) {
  __extension__ using I128 = __int128;
  std::vector<NearMidpoint> found;
  std::uniform_int_distribution<std::int64_t> odd(1 << 23, (1 << 24) - 1);
  // t near 2^-j, so that A 2^j is near 2^24 times b's scale.
  std::uniform_int_distribution<int> exponent(j + 24, j + 26);
  while (static_cast<int>(found.size()) < wanted) {
    const std::int64_t m = 2 * odd(rng) + 1;
    const int k = exponent(rng);
    const std::int64_t modulus = m << j;
    const auto c = static_cast<std::int64_t>(((I128{1} << k) - m) % modulus);
    const std::int64_t inverse = InverseModulo(c, modulus);
    if (inverse < 0) continue;
    for (const int s : {1, -1}) {
      const std::int64_t b = s == 1 ? inverse : (modulus - inverse) % modulus;
      if (b <= 0 || b >= (1 << 24)) continue;
      const I128 numerator = I128{b} * ((I128{1} << k) - m) - s;
      if (numerator % modulus != 0) continue;
      const I128 a = numerator / modulus;
      if (a <= 0 || a >= (1 << 24)) continue;
      found.push_back({std::ldexp(static_cast<float>(a), j), static_cast<float>(b)});
    }
  }
  return found;
}

TEST(AngleFilter, QuotientsNextToASingleMidpoint) {
  std::mt19937_64 rng(7);
  Counts counts;
  for (int j = 0; j <= 12; ++j) {
    for (const NearMidpoint& near : NearMidpoints(j, 40, rng)) {
      // Every quadrant, both roles of dx and dy, a few scales in the domain.
      for (const int scale : {-20, 6 - j}) {
        Points points = {{0, 0}};
        for (const float sx : {1.0f, -1.0f}) {
          for (const float sy : {1.0f, -1.0f}) {
            const float dx = std::ldexp(near.dx, scale) * sx, dy = std::ldexp(near.dy, scale) * sy;
            points.push_back({dx, dy});
            points.push_back({dy, dx});
          }
        }
        CheckEstimates(points, counts);
        CheckWraps(points);
      }
    }
  }
  // The simplest of them: t = 2^25 / (2^25 + 1), 2^-50 below the midpoint
  // 1 - 2^-25.
  CheckEstimates({{0, 0}, {1, 0x1p25f}, {-3, 0x1.8p26f}}, counts);
  EXPECT_EQ(counts.mismatches, 0);
  EXPECT_GT(counts.unsettled, 0) << "no case came within the bound";
  std::printf("%ld estimates settled, %ld left to PseudoAngle\n", counts.settled, counts.unsettled);
}

// The pseudo-angle with |dx| + |dy| rounded to SINGLE before the division:
// what the estimates would give if they took an inexact sum for an exact
// one.
float WithSingleSum(Point origin, Point p) {
  const float dx = p.x - origin.x, dy = p.y - origin.y;
  if (dx == 0 && dy == 0) return 0;
  const float t = dy / (std::fabs(dx) + std::fabs(dy));
  return (dx < 0 ? 2 - t : dy < 0 ? t + 4 : t) * 90;
}

// Sums |dx| + |dy| that a SINGLE cannot hold, in every quadrant and at a
// few scales of the domain: among them those whose rounded sum gives
// another pseudo-angle than PseudoAngle's, which the estimates must not
// settle by the SINGLE sum.
TEST(AngleFilter, SumsASingleCannotHold) {
  std::mt19937_64 rng(13);
  std::uniform_int_distribution<std::int64_t> large(1 << 23, (1 << 24) - 1);
  std::uniform_int_distribution<int> small_bits(0, 23);
  Points differing;
  long inexact = 0;
  for (int trial = 0; trial < 4000 && differing.size() < 400; ++trial) {
    // An odd large part, so that the sum needs one bit more unless the
    // small part is even there.
    const auto a = static_cast<float>(large(rng) | 1);
    const auto b = static_cast<float>(std::uniform_int_distribution<std::int64_t>(1, std::int64_t{1} << small_bits(rng))(rng));
    for (const int scale : {-20, 0, 7}) {
      for (const float sx : {1.0f, -1.0f}) {
        for (const float sy : {1.0f, -1.0f}) {
          for (const bool swap : {false, true}) {
            const float dx = std::ldexp(swap ? b : a, scale) * sx, dy = std::ldexp(swap ? a : b, scale) * sy;
            const float ax = std::fabs(dx), ay = std::fabs(dy);
            if (static_cast<double>(ax + ay) == static_cast<double>(ax) + static_cast<double>(ay)) continue;
            ++inexact;
            const Point p{dx, dy};
            if (!SameAngle(WithSingleSum({0, 0}, p), PseudoAngle({0, 0}, p))) differing.push_back(p);
          }
        }
      }
    }
  }
  ASSERT_GT(differing.size(), 20u) << "no rounded sum changed a pseudo-angle among " << inexact;
  Counts counts;
  for (std::size_t i = 0; i < differing.size(); i += 7) {
    Points points = {{0, 0}};
    for (std::size_t j = i; j < differing.size() && j < i + 7; ++j) points.push_back(differing[j]);
    CheckEstimates(points, counts);
    CheckWraps(points);
  }
  EXPECT_EQ(counts.mismatches, 0);
  std::printf("%ld inexact sums, %zu of them changing the pseudo-angle\n", inexact, differing.size());
}

// Constructed site sets, against the exact model and the unfiltered wrap.
TEST(AngleFilter, ConstructedSiteSets) {
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> unit(-1, 1);
  const auto cloud = [&](double cx, double cy, double spread, int n) {
    Points points;
    for (int i = 0; i < n; ++i) {
      points.push_back({static_cast<float>(cx + spread * unit(rng)), static_cast<float>(cy + spread * unit(rng))});
    }
    return points;
  };
  std::vector<Points> sets;
  for (int i = 0; i < 20; ++i) {
    // Ties of stored SINGLEs: rows nearly level, where t + 4 rounds to 4
    // (360, never taken) and 2 - t to 2 (180) for many sites at once, and
    // sites on common rays from the lowest one.
    Points rows;
    for (int r = 0; r < 12; ++r) {
      const float y = static_cast<float>(r % 3) * 1000.0f + static_cast<float>(unit(rng)) * 1e-3f;
      rows.push_back({static_cast<float>(600000 + 50000 * unit(rng)), 4000000.0f + y});
    }
    for (int r = 1; r <= 4; ++r) rows.push_back({600000.0f + 100.0f * r, 3990000.0f + 100.0f * r});
    rows.push_back({600000.0f, 3990000.0f});
    sets.push_back(rows);
    // Nearly collinear sites: a line through map coordinates, off by less
    // than a SINGLE's spacing there.
    Points line;
    const double angle = 3.14159 * unit(rng);
    for (int s = 0; s < 15; ++s) {
      const double along = 30000 * unit(rng), off = 1e-3 * unit(rng);
      line.push_back({static_cast<float>(2e6 + along * std::cos(angle) - off * std::sin(angle)),
                      static_cast<float>(7e5 + along * std::sin(angle) + off * std::cos(angle))});
    }
    sets.push_back(line);
    // Sites at 2^24 and beyond, where SINGLEs are 2 to 512 apart; those
    // past 2^31 leave the filter's domain.
    sets.push_back(cloud(0x1p24, 0x1p24, 0x1p20, 12));
    sets.push_back(cloud(0x1p30, -0x1p30, 0x1p28, 12));
    sets.push_back(cloud(0x1p31, 0x1p31, 0x1p28, 12));
    // Next to the smallest normal SINGLE: subnormal differences (error 5,
    // outside the domain); and next to 2^-30, the domain's lower edge.
    sets.push_back(cloud(2e-38, 2e-38, 1e-38, 6));
    sets.push_back(cloud(0x1p-29, 0x1p-29, 0x1p-30, 8));
    Points edge = cloud(0x1p-29, 0x1p-29, 0x1p-30, 8);
    edge.push_back({0x1.fffffep-31f, 0x1p-29f});
    sets.push_back(edge);
  }
  for (const Points& points : sets) {
    CheckWraps(points);
    CheckAgainstModel(points);
    if (InAngleFilterDomain(points)) {
      Counts counts;
      CheckEstimates(points, counts);
      EXPECT_EQ(counts.mismatches, 0);
    }
  }
}

// Any number of sites: the filtered wraps against the unfiltered one, on
// clouds, clusters, nearly one line, sites on a circle (every one a hull
// vertex) and level rows, in map magnitudes and on a local grid.
TEST(AngleFilter, LargeSiteSets) {
  const long count = testing_support::CaseCount("SITEHULL_LARGE_FILTER_SETS", 400);
  testing_support::RandomSites random(99);
  for (long i = 0; i < count && !HasFailure(); ++i) {
    const int n = i % 10 == 0 ? random.Uniform(100, 3000) : random.Uniform(30, 120);
    const double spread = std::pow(10.0, random.Real(-1, 5));
    const auto frame = i % 3 == 0 ? random.StatePlaneFeet(spread)
                       : i % 3 == 1 ? random.UtmMetres(spread)
                                    : random.LocalGrid(spread);
    CheckWraps(PointsOf(random.Sites(n, frame)));
  }
}

}  // namespace
}  // namespace core
