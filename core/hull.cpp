#include "core/hull.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/angle_filter.hpp"
#include "core/interior_box.hpp"
#include "core/kept_candidates.hpp"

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

// From how many points an interior box is looked for: below, its passes'
// bounds and bookkeeping cost about what they save.
constexpr std::size_t kCullFrom = 32;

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

// Buffers of the filtered wrap: a year's few sites use the inline one,
// which is left uninitialised (every slot is written before it is read).
template <class T>
class Buffer {
 public:
  static constexpr std::size_t kInline = 128;
  explicit Buffer(std::size_t size) : size_(size) {
    if (size > kInline) heap_.resize(size);
    data_ = size > kInline ? heap_.data() : inline_.items;
  }
  T* data() { return data_; }
  std::span<T> span() { return {data_, size_}; }

 private:
  union Inline {
    Inline() {}
    T items[kInline];
  } inline_;
  std::vector<T> heap_;
  T* data_;
  std::size_t size_;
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

// The first smallest pseudo-angle strictly between p and 360 from origin
// to candidates[0..count-1], or count when none is: each from the filter's
// estimate where that settles the stored SINGLE and from PseudoAngle
// elsewhere, into theta[0..count-1]. Every point lies in the filter's
// domain, where nothing raises an error.
std::size_t Choose(const AngleFilter& filter, Point origin, const Point* candidates, std::size_t count, SINGLE p,
                   float* theta, WrapTally* tally) {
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
  return chosen;
}

// The same wrap, its pseudo-angles from Choose: every candidate gets the
// same SINGLE as in ExactWrap, so every comparison, every choice and every
// exchange is the same.
std::size_t FilteredWrap(std::span<Point> work, std::size_t n, std::size_t k, Point& scratch,
                         const AngleFilter& filter, WrapTally* tally) {
  Buffer<float> theta(n + kAngleBlock);
  return Wrap(work, n, k, scratch, [&](std::size_t m, SINGLE p) {
    // The candidates work[m+1..n].
    const std::size_t count = n - m;
    const std::size_t chosen = Choose(filter, work[m], work.data() + m + 1, count, p, theta.data(), tally);
    return chosen == count ? Taken{n, 360.0f} : Taken{m + 1 + chosen, theta.data()[chosen]};
  });
}

// FilteredWrap with the points of an interior box left out of the passes
// that cannot take one of them. A pass first chooses among the candidates
// outside the box (KeptCandidates, in the order of their slots, so that the
// first smallest among them is the one of lowest slot) and then asks
// OutOfReach whether every pseudo-angle from its vertex to a point in the
// box is below the last edge's (never taken) or strictly above the one
// chosen (never smaller, never a tie that the lower slot would win). If
// so, the pass over all candidates would take the same point: it is the
// first smallest above the last edge's among all of them. If not, the pass
// looks at all candidates after all, as FilteredWrap does. Either way each
// pass takes what FilteredWrap's takes, so the exchanges, M and the order
// of work are the same; the box's place only decides how often a pass
// needs the second look.
std::size_t CulledWrap(std::span<Point> work, std::size_t n, std::size_t k, Point& scratch,
                       const AngleFilter& filter, const InteriorBox& box, WrapTally* tally) {
  Buffer<std::uint8_t> boxed(n + 1);
  std::uint8_t* const flags = boxed.data();
  const InteriorBox bounds = box;  // a copy, which no flag can overwrite
  std::size_t inside = 0;
  for (std::size_t s = 0; s < n; ++s) {
    const std::uint8_t flag = bounds.Holds(work[s]) ? 1 : 0;
    flags[s] = flag;
    inside += flag;
  }
  // A box of few points saves less than its passes' bounds cost.
  if (inside < n / 4) return FilteredWrap(work, n, k, scratch, filter, tally);
  boxed.data()[n] = 0;  // the sentinel, in every pass
  work[n] = work[k];    // as Wrap stores it, for its entry
  Buffer<float> theta(n + kAngleBlock);
  Buffer<Point> kept_points(n + 1);
  Buffer<std::uint32_t> kept_slots(n + 1);
  KeptCandidates kept(work, n, boxed.span(), kept_points.span(), kept_slots.span());
  std::size_t last = k;
  bool culling = true;
  return Wrap(work, n, k, scratch, [&](std::size_t m, SINGLE p) {
    const Point origin = work[m];
    Taken taken;
    if (culling) {
      kept.Exchanged(m, last, work[last]);
      const std::size_t count = kept.size();
      const std::size_t chosen = Choose(filter, origin, kept.points(), count, p, theta.data(), tally);
      taken = chosen == count ? Taken{n, 360.0f} : Taken{kept.slot(chosen), theta.data()[chosen]};
      culling = BoxSight(box, origin).OutOfReach(p, taken.angle);
      if (culling && tally != nullptr) tally->skipped += n - m - count;
      if (!culling && tally != nullptr) ++tally->rechecked;
    }
    if (!culling) {
      // The box reaches out of the hull, or its points into the turn at
      // this vertex: this pass and the rest look at every candidate.
      const std::size_t all = n - m;
      const std::size_t first = Choose(filter, origin, work.data() + m + 1, all, p, theta.data(), tally);
      taken = first == all ? Taken{n, 360.0f} : Taken{m + 1 + first, theta.data()[first]};
    }
    last = taken.index;
    return taken;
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
    if (options.cull && n >= kCullFrom) {
      if (const std::optional<InteriorBox> box = FindInteriorBox(work.first(n))) {
        return CulledWrap(work, n, k, scratch, *options.filter, *box, options.tally);
      }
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
