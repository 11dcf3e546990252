// The true hull's fast paths against their exact fallbacks, on inputs made
// to sit at the edges of what the fast paths decide: the orientation in
// doubles against CGAL's, the area's one division against MPFR's, and the
// hull of a year's sites (witness triangles, the chains' split, the
// doubles) against a hull wrapped by CGAL's orientation alone.
// Wherever a fast path gives an answer it must be the exact one, bit for
// bit; each generator must also make the fast path both decide and decline.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "sitehull/exact_area.hpp"
#include "sitehull/exact_hull.hpp"
#include "sitehull/orientation.hpp"

namespace {

using sitehull::WrittenPoint;

std::uint64_t Bits(double v) { return std::bit_cast<std::uint64_t>(v); }

// A value moved by `steps` doubles up (or down, when negative).
double Nudged(double v, int steps) {
  for (; steps > 0; --steps) v = std::nextafter(v, INFINITY);
  for (; steps < 0; ++steps) v = std::nextafter(v, -INFINITY);
  return v;
}

// Where a generated set lies: an offset and a size, from the origin to the
// far end of the doubles' range.
struct Frame {
  std::string label;
  double origin;
  double spread;
};

const std::vector<Frame>& Frames() {
  static const std::vector<Frame> frames = {
      {"NearTheOrigin", 0, 1000},
      {"StatePlaneFeet", 2100000.25, 90000},
      {"UtmMetres", 4512345.5, 1000},
      {"At2To24", 0x1p24, 16},
      {"At2To53", 0x1p53, 0x1p12},
      {"At2To60", 0x1p60, 0x1p20},
      {"NearTheTopOfTheRange", 0x1p499, 0x1p498},
      {"NearTheBottomOfTheRange", 0x1p-398, 0x1p-399},
      {"BeyondTheRange", 0x1p520, 0x1p510},
  };
  return frames;
}

class Generator {
 public:
  explicit Generator(std::uint64_t seed) : rng_(seed) {}
  double Real(double low, double high) { return std::uniform_real_distribution<double>(low, high)(rng_); }
  int Int(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
  bool Chance(double p) { return std::bernoulli_distribution(p)(rng_); }
  std::uint64_t Word() { return rng_(); }

  WrittenPoint Anywhere(const Frame& f) {
    return {f.origin + Real(-1, 1) * f.spread, f.origin + Real(-1, 1) * f.spread};
  }
  // A point on the line from a to b (as near as doubles hold it), then
  // moved a few doubles off it, or not at all.
  WrittenPoint NearLine(const WrittenPoint& a, const WrittenPoint& b) {
    const double t = Chance(0.2) ? Int(-2, 3) : Real(-1, 2);
    return {Nudged(a.x + t * (b.x - a.x), Int(-2, 2)), Nudged(a.y + t * (b.y - a.y), Int(-2, 2))};
  }
  // A point of a coarse grid: many sites level, plumb or on a diagonal.
  WrittenPoint OnGrid(const Frame& f) {
    const double step = f.spread / 4;
    return {f.origin + step * Int(-4, 4), f.origin + step * Int(-4, 4)};
  }

 private:
  std::mt19937_64 rng_;
};

bool InRange(const WrittenPoint& p) {
  return sitehull::InOrientationFilterRange(p.x) && sitehull::InOrientationFilterRange(p.y);
}

// Triples of each kind, in every frame: wherever the doubles decide, CGAL
// agrees; near the line they must also decline now and then.
TEST(FastPath, OrientationInDoublesIsExactWhereItDecides) {
  Generator random(1);
  for (const Frame& frame : Frames()) {
    SCOPED_TRACE(frame.label);
    long decided = 0, declined = 0;
    for (int i = 0; i < 30000; ++i) {
      const WrittenPoint a = random.Anywhere(frame);
      const WrittenPoint b = i % 3 == 0 ? a : random.Anywhere(frame);
      WrittenPoint c;
      switch (i % 4) {
        case 0: c = random.NearLine(a, b); break;
        case 1: c = random.OnGrid(frame); break;
        case 2: c = {a.x, random.Anywhere(frame).y}; break;  // plumb with a
        default: c = random.Anywhere(frame); break;
      }
      if (!InRange(a) || !InRange(b) || !InRange(c)) continue;
      const int fast = sitehull::FilteredOrientation(a, b, c);
      if (fast == sitehull::kUndecided) {
        ++declined;
        continue;
      }
      ++decided;
      ASSERT_EQ(fast, sitehull::ExactOrientation(a, b, c))
          << std::hexfloat << a.x << " " << a.y << ", " << b.x << " " << b.y << ", " << c.x << " " << c.y;
    }
    if (frame.label == "BeyondTheRange") {
      EXPECT_EQ(decided + declined, 0);
    } else {
      EXPECT_GT(decided, 10000);
      EXPECT_GT(declined, 10);
    }
  }
}

TEST(FastPath, OrientationRangeEndsWhereTheBoundStopsHolding) {
  for (double v : {0.0, -0.0, 0x1p-400, -0x1p-400, 0x1p500, -0x1p500, 1.0, 4512345.5}) {
    EXPECT_TRUE(sitehull::InOrientationFilterRange(v)) << std::hexfloat << v;
  }
  for (double v : {Nudged(0x1p-400, -1), Nudged(0x1p500, 1), 0x1p-1074, double{INFINITY}, -double{INFINITY}, double{NAN}}) {
    EXPECT_FALSE(sitehull::InOrientationFilterRange(v)) << std::hexfloat << v;
  }
}

// The area's division against MPFR's: exact halves between two doubles
// (ties to even), one above and one below them, sums near the 128 bits,
// and results near both ends of the normal doubles.
TEST(FastPath, AreaRoundingIsMpfrsWhereItDecides) {
  const sitehull::UnitRatio ratios[] = {{1, 1}, {43560, 1}, {1000000000000, 9290304}, {10000, 1}, {3, 7}};
  Generator random(2);
  long decided = 0, declined = 0;
  const auto check = [&](__int128 twice, int exponent, sitehull::UnitRatio ratio) {
    const std::optional<double> fast = sitehull::RoundAreaFast(twice, exponent, ratio);
    if (!fast) {
      ++declined;
      return;
    }
    ++decided;
    const double exact = sitehull::RoundAreaExact(twice, exponent, ratio);
    ASSERT_EQ(Bits(*fast), Bits(exact)) << static_cast<double>(twice) << " 2^" << exponent << " " << ratio.numerator
                                        << "/" << ratio.denominator << ": " << *fast << " against " << exact;
  };
  for (const sitehull::UnitRatio ratio : ratios) {
    for (int i = 0; i < 20000; ++i) {
      // Twice the area that makes the quotient an odd number of 54 bits
      // (times a power of two): halfway between two doubles. Then one less
      // and one more.
      const std::uint64_t odd = ratio.denominator >> std::countr_zero(ratio.denominator);
      const __int128 w = (((__int128{1} << 53) + odd - 1) / odd + random.Int(0, 1 << 20)) | 1;
      const __int128 halfway = 2 * static_cast<__int128>(ratio.numerator) * w;
      const int exponent = random.Int(-60, 60);
      for (const __int128 twice : {halfway, halfway - 1, halfway + 1, -halfway}) check(twice, exponent, ratio);
      // Sums of every width up to the 128 bits, at exponents reaching past
      // both ends of the normal doubles.
      const int width = random.Int(1, 127);
      const auto bits = static_cast<__int128>(static_cast<unsigned __int128>(random.Word()) << 64 | random.Word());
      const __int128 twice = (bits & ((__int128{1} << (width - 1)) - 1)) | (__int128{1} << (width - 1));
      check(random.Chance(0.5) ? twice : -twice, random.Int(-1200, 1100), ratio);
    }
  }
  EXPECT_GT(decided, 100000);
  EXPECT_GT(declined, 1000);
}

// The hull by another road, on CGAL's orientation alone: wrapped from the
// lowest site (then leftmost), each next vertex the site that leaves none
// to its right, the farthest of several on one line. Counterclockwise, the
// extreme points only; the two ends of a line.
std::vector<WrittenPoint> WrappedHull(std::vector<WrittenPoint> points) {
  std::sort(points.begin(), points.end(),
            [](const WrittenPoint& a, const WrittenPoint& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
  points.erase(std::unique(points.begin(), points.end()), points.end());
  if (points.size() < 2) return points;
  // Whether b lies between a and c on their line (bounds compared exactly).
  const auto between = [](const WrittenPoint& a, const WrittenPoint& b, const WrittenPoint& c) {
    return std::min(a.x, c.x) <= b.x && b.x <= std::max(a.x, c.x) && std::min(a.y, c.y) <= b.y &&
           b.y <= std::max(a.y, c.y);
  };
  std::vector<WrittenPoint> hull{points.front()};
  for (;;) {
    const WrittenPoint& from = hull.back();
    WrittenPoint next = from == points[0] ? points[1] : points[0];
    for (const WrittenPoint& p : points) {
      if (p == from || p == next) continue;
      const int turn = sitehull::ExactOrientation(from, next, p);
      if (turn < 0 || (turn == 0 && between(from, next, p))) next = p;
    }
    if (next == hull.front()) return hull;
    hull.push_back(next);
  }
}

// Site sets of each kind in every frame, and years choosing among them as
// often as the site files' years do: each year's hull is the wrapped one,
// its area BigArea's, bit for bit.
TEST(FastPath, YearHullsAreTheWrappedOnesAndTheirAreasExact) {
  const sitehull::UnitRatio ratios[] = {{1, 1}, {43560, 1}, {1000000000000, 9290304}};
  Generator random(3);
  sitehull::TrueHull hull;
  sitehull::BigArea big;
  for (const Frame& frame : Frames()) {
    SCOPED_TRACE(frame.label);
    for (int set = 0; set < 24; ++set) {
      // Sites anywhere, near one line, on a grid, or a mixture of those.
      const int n = random.Int(4, 99);
      const WrittenPoint a = random.Anywhere(frame), b = random.Anywhere(frame);
      std::vector<WrittenPoint> sites;
      for (int i = 0; i < n; ++i) {
        switch ((set + (set / 4) * i) % 4) {
          case 0: sites.push_back(random.Anywhere(frame)); break;
          case 1: sites.push_back(random.NearLine(a, b)); break;
          case 2: sites.push_back(random.OnGrid(frame)); break;
          default: sites.push_back(sites.empty() || random.Chance(0.7) ? random.Anywhere(frame) : sites.back()); break;
        }
      }
      hull.SetSites(sites);
      const double share = set % 3 == 0 ? 0.9 : set % 3 == 1 ? 0.5 : 0.2;
      for (int year = 0; year < 150; ++year) {
        std::vector<std::uint32_t> chosen;
        std::vector<WrittenPoint> points;
        for (int i = 0; i < n; ++i) {
          if (random.Chance(share)) {
            chosen.push_back(static_cast<std::uint32_t>(i));
            points.push_back(sites[static_cast<std::size_t>(i)]);
          }
        }
        hull.BuildOf(chosen);
        std::vector<WrittenPoint> corners;
        for (std::size_t i : hull.vertices()) corners.push_back(sites[i]);
        ASSERT_EQ(corners, WrappedHull(points)) << "set " << set << ", year " << year;
        for (const sitehull::UnitRatio ratio : ratios) {
          ASSERT_EQ(Bits(hull.Area(ratio)), Bits(big.Of(corners, ratio))) << "set " << set << ", year " << year;
        }
      }
    }
  }
}

}  // namespace
