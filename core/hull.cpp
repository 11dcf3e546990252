#include "core/hull.hpp"

#include <array>
#include <cmath>
#include <vector>

#include "core/angle_filter.hpp"

namespace core {

using textio::Divide;
using textio::Ext;
using textio::Load;
using textio::Store;

SINGLE PseudoAngle(Point p1, Point p2) {
  // Step 1: the direction, stored; the absolute values are exact.
  const SINGLE dx = Store(Load(p2.x) - Load(p1.x));
  const SINGLE dy = Store(Load(p2.y) - Load(p1.y));
  // Step 2: t from -1 to 1; coincident points are decided before dividing.
  SINGLE t = 0.0f;
  if (!(Load(dx) == Ext(0.0f) && Load(dy) == Ext(0.0f))) {
    const Ext sum = Load(std::fabs(dx)) + Load(std::fabs(dy));
    t = Store(Divide(Load(dy), sum));
  }
  // Step 3: move t into the quadrant's band; a zero of either sign is not
  // below 0.
  if (Load(dx) < Ext(0.0f)) {
    t = Store(Ext(2.0f) - Load(t));
  } else if (Load(dy) < Ext(0.0f)) {
    t = Store(Load(t) + Ext(4.0f));
  }
  // Step 4: the band's t scaled to degrees-like units, stored.
  return Store(Load(t) * Ext(90.0f));
}

namespace {

// Step 1 of the wrap: the start point, by y alone and strictly; over the
// slots there are when the sentinel has none, which is then error 9.
std::size_t StartPoint(std::span<const Point> work, std::size_t n) {
  const std::size_t searched = n < work.size() ? n : work.size();
  std::size_t k = 0;
  for (std::size_t j = 1; j < searched; ++j) {
    if (Load(work[j].y) < Load(work[k].y)) k = j;
  }
  if (n >= work.size()) textio::RunError(textio::err::kSubscriptOutOfRange);
  return k;
}

// Buffers of the filtered wrap: a year's few sites use the inline one.
class AngleBuffer {
 public:
  explicit AngleBuffer(std::size_t size) {
    if (size > inline_.size()) heap_.resize(size);
    data_ = size > inline_.size() ? heap_.data() : inline_.data();
  }
  float* data() { return data_; }

 private:
  std::array<float, 128> inline_;
  std::vector<float> heap_;
  float* data_;
};

// The wrap's frame: the sentinel, one exchange per pass, and the end when a
// pass takes the sentinel or nothing. pass(m, above) looks from work[m] at
// the candidates work[m+1..n] and returns the index of the point it takes
// (n when none) and that point's pseudo-angle.
template <class Pass>
std::size_t Wrap(std::span<Point> work, std::size_t n, std::size_t k, Point& scratch, Pass&& pass) {
  work[n] = work[k];
  std::size_t m = 0;
  SINGLE a = 0.0f;
  for (;; ++m) {
    scratch = work[m];
    work[m] = work[k];
    work[k] = scratch;
    const auto [taken, angle] = pass(m, a);
    if (taken == n) break;
    k = taken;
    a = angle;
  }
  return m + 1;
}

struct Taken {
  std::size_t index;
  SINGLE angle;
};

// The wrap with every pseudo-angle from PseudoAngle.
std::size_t ExactWrap(std::span<Point> work, std::size_t n, std::size_t k, Point& scratch, WrapTally* tally) {
  return Wrap(work, n, k, scratch, [&](std::size_t m, SINGLE p) {
    Taken taken{n, 360.0f};
    for (std::size_t j = m + 1; j <= n; ++j) {
      const SINGLE theta = PseudoAngle(work[m], work[j]);
      if (Load(theta) > Load(p) && Load(theta) < Load(taken.angle)) taken = {j, theta};
    }
    if (tally != nullptr) tally->exact += n - m;
    return taken;
  });
}

// The same wrap, its pseudo-angles from the filter's estimates where they
// settle the stored SINGLE and from PseudoAngle elsewhere: every candidate
// gets the same SINGLE as in ExactWrap, so every comparison, every choice
// and every exchange is the same. Every point lies in the filter's domain,
// where nothing raises an error.
std::size_t FilteredWrap(std::span<Point> work, std::size_t n, std::size_t k, Point& scratch,
                         const AngleFilter& filter, WrapTally* tally) {
  AngleBuffer buffer(n + kAngleBlock);
  float* const theta = buffer.data();
  return Wrap(work, n, k, scratch, [&](std::size_t m, SINGLE p) {
    // The candidates work[m+1..n], theta[0..count-1].
    const Point origin = work[m];
    const Point* const candidates = work.data() + m + 1;
    const std::size_t count = n - m;
    std::size_t chosen;
    const std::size_t unsettled = filter.estimate(origin, candidates, count, p, theta, &chosen);
    if (unsettled != 0) {
      for (std::size_t i = 0; i < count; ++i) {
        if (std::isnan(theta[i])) theta[i] = PseudoAngle(origin, candidates[i]);
      }
      chosen = filter.select(theta, count, p);
    }
    if (tally != nullptr) {
      tally->settled += count - unsettled;
      tally->exact += unsettled;
    }
    return chosen == count ? Taken{n, 360.0f} : Taken{m + 1 + chosen, theta[chosen]};
  });
}

}  // namespace

// The programs count with 16-bit INTEGERs that wrap, which no n up to 99
// can reach; any number of points needs indexes as wide as the memory, so
// the general form counts in std::size_t.
std::size_t WrapHull(std::span<Point> work, std::size_t n, Point& scratch, const WrapOptions& options) {
  // The selection takes fewer than 2^31 candidates. In the domain no y is
  // subnormal, so the start point is found by plain comparisons.
  if (options.filter != nullptr && n < work.size() && n < (std::size_t{1} << 31) - kAngleBlock &&
      InAngleFilterDomain(work.first(n))) {
    std::size_t k = 0;
    // The lowest y kept beside its index, not read back through it: no
    // load waits for the comparison before.
    SINGLE lowest = work[0].y;
    for (std::size_t j = 1; j < n; ++j) {
      const bool lower = work[j].y < lowest;
      k = lower ? j : k;
      lowest = lower ? work[j].y : lowest;
    }
    return FilteredWrap(work, n, k, scratch, *options.filter, options.tally);
  }
  return ExactWrap(work, n, StartPoint(work, n), scratch, options.tally);
}

std::size_t WrapHull(std::span<Point> work, std::size_t n, Point& scratch) {
  return WrapHull(work, n, scratch, WrapOptions{.filter = &ChosenAngleFilter()});
}

INTEGER WrapHull(PointArray& work, Point& scratch, INTEGER n) {
  // A negative n reaches for work(n+1) before it looks at any point.
  if (n < 0) textio::RunError(textio::err::kSubscriptOutOfRange);
  return static_cast<INTEGER>(WrapHull(work.Span(), static_cast<std::size_t>(n), scratch));
}

}  // namespace core
