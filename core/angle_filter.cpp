#include "core/angle_filter.hpp"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

// The estimates need double operations rounded to double, each once.
static_assert(FLT_EVAL_METHOD == 0, "the pseudo-angle estimates need double operations rounded to double");
static_assert(std::numeric_limits<double>::is_iec559 && std::numeric_limits<float>::is_iec559);

namespace core {
namespace {

// Why an estimate is safe. PseudoAngle(p1, p2) stores dx and dy, then
// t = round24(q) with q = round64(dy / round64(|dx| + |dy|)), then the band's
// 2 - t or t + 4, then that times 90, each stored. Let r = dy / (|dx| + |dy|)
// exactly; the two roundings to 64 bits give |q - r| <= (2^-63 + 2^-127) |r|.
//
// Step 1: dx, dy, 2 - t, t + 4 and the product by 90 in SINGLE arithmetic.
//   Each is one operation on two SINGLEs, which IEEE arithmetic rounds
//   once, correctly. PseudoAngle rounds the same operation to 64 bits and
//   then to 24, which gives the same SINGLE: rounding a sum, difference,
//   product or quotient of two q-bit numbers to p bits and then to q gives
//   the result rounded once to q whenever p >= 2q + 2 (double rounding is
//   innocuous; S. Figueroa, 1995), and 64 >= 2 x 24 + 2.
// Step 2: the estimate of the quotient, e = fl53(dy / fl53(|dx| + |dy|)),
//   has |e - r| <= 2^-52 (1 + 2^-52) |r|, so |e - q| < 2^-51.99 |e|.
// Step 3: the bounds lo = fl53(e - 2^-50 |e|) and hi = fl53(e + 2^-50 |e|)
//   err by at most 2^-53 (1 + 2^-50) |e| each, so lo < e - 2^-51.99 |e| < q
//   and q < hi.
// Step 4: rounding to nearest is monotone: when lo and hi round to the same
//   SINGLE, so does every value between them, q included, and that SINGLE
//   is t. Otherwise a midpoint between two SINGLEs, where t rounds one way
//   or the other (or, in the 64-bit value, a tie of its own), lies within
//   2^-50 |e| of e, and PseudoAngle decides.
//
// In the domain (every coordinate 0 or of a magnitude in [2^-30, 2^31))
// a nonzero difference is a multiple of 2^-53 and below 2^32, so it is a
// normal SINGLE, |t| >= 2^-86 is one too, and no step overflows, underflows
// or raises an error in PseudoAngle. The signs of zero follow IEEE
// arithmetic in both, except that coincident points (dx = dy = 0), for
// which PseudoAngle leaves t at +0, give dy's zero here: a zero of either
// sign is never above the last edge's pseudo-angle, so the wrap sees no
// difference.
//
// The exact sums, tried first. Where the SINGLE sum s = fl24(|dx| + |dy|)
// is exact, PseudoAngle's round64(|dx| + |dy|) is s too, and its t =
// round24(round64(dy / s)) is round24(dy / s), a quotient of two SINGLEs
// rounded twice (as in step 1): the SINGLE division dy / s gives t itself,
// with no bound to test. Whether s is exact is told without error from the
// larger part a and the smaller b: s - a is then exact (Dekker's Fast2Sum),
// so s is exact if and only if s - a equals b. Coincident points divide
// their zero dy by 2^-100 instead of 0 (every other sum is 2^-53 or more).
// A set of candidates with one inexact sum is estimated again as above.
constexpr std::uint32_t kMinField = 127 - 30;  // the exponent field of 2^-30
constexpr std::uint32_t kMaxField = 127 + 30;  // that of 2^30 (up to below 2^31)

// Whether v lies outside the domain, as 0 or 1: integer operations only,
// so that a loop over many coordinates becomes vector operations.
std::uint32_t Outside(float v) {
  const std::uint32_t magnitude = std::bit_cast<std::uint32_t>(v) & 0x7FFFFFFFu;
  const std::uint32_t field = magnitude >> 23;
  return static_cast<std::uint32_t>(magnitude != 0) & static_cast<std::uint32_t>(field - kMinField > kMaxField - kMinField);
}

// The choice of the first smallest pseudo-angle strictly between `above`
// and 360, block by block, one lane per slot of a block: each lane keeps
// its smallest key and, by the strict comparison, that key's first block;
// the lanes then give the smallest key and, among equal keys, the first
// index. A key is the SINGLE's bit pattern, which orders the pseudo-angles
// as their values do (none is negative; -0 lies below every positive
// pattern and above none), or 360's for a slot not above `above`.
class Smallest {
 public:
  // A zero of either sign as +0, whose pattern lies below every positive one.
  explicit Smallest(float above) : floor_(above == 0 ? 0 : std::bit_cast<std::int32_t>(above)) {
    for (std::size_t l = 0; l < kAngleBlock; ++l) {
      best_[l] = kNone;
      at_[l] = 0;
    }
  }
  [[gnu::always_inline]] void Take(std::size_t l, float angle, std::int32_t block) {
    std::int32_t key = std::bit_cast<std::int32_t>(angle);
    key = key > floor_ ? key : kNone;
    const bool smaller = key < best_[l];
    best_[l] = smaller ? key : best_[l];
    at_[l] = smaller ? block : at_[l];
  }
  // The index chosen, or count when none is.
  std::size_t Chosen(std::size_t count) const {
    // The lanes' smallest (key, index) pair: keys compared as unsigned
    // after flipping the sign bit, which keeps their order, indexes below.
    std::uint64_t smallest = ~std::uint64_t{0};
    for (std::size_t l = 0; l < kAngleBlock; ++l) {
      const std::uint64_t pair = std::uint64_t{static_cast<std::uint32_t>(best_[l]) ^ 0x80000000u} << 32 |
                                 (static_cast<std::uint64_t>(at_[l]) * kAngleBlock + l);
      smallest = std::min(smallest, pair);
    }
    const auto key = static_cast<std::int32_t>(static_cast<std::uint32_t>(smallest >> 32) ^ 0x80000000u);
    return key == kNone ? count : static_cast<std::size_t>(smallest & 0xFFFFFFFFu);
  }

 private:
  static constexpr std::int32_t kNone = std::bit_cast<std::int32_t>(360.0f);
  std::int32_t floor_;
  std::int32_t best_[kAngleBlock], at_[kAngleBlock];
};

// PseudoAngle's steps after t, in SINGLE arithmetic (step 1 above): the
// band's 2 - t (dx < 0) or t + 4 (dx >= 0 > dy), then times 90. Every band
// is computed and one selected: a branch per candidate would keep the
// compiler from vector operations.
[[gnu::always_inline]] inline float AngleOfT(float t, float dx, float dy) {
  const float left = 2.0f - t;   // dx < 0
  const float below = t + 4.0f;  // dx >= 0 > dy
  const bool west = dx < 0, south = dy < 0;
  const float band = west ? left : south ? below : t;
  return band * 90.0f;
}

// One block of candidates, without a branch per candidate, so that the
// compiler turns it into vector operations. Inlined into each estimator,
// which the compiler builds for its own target. The coordinates come in
// local arrays, which nothing else can reach, so the compiler needs no
// check that theta overlaps them; `unsettled` counts per lane, and each
// settled pseudo-angle goes to the choice at once.
[[gnu::always_inline]] inline void EstimateBlock(float ox, float oy, const float* x, const float* y, float* theta,
                                                 std::int32_t* unsettled, Smallest& smallest, std::int32_t block) {
  for (std::size_t i = 0; i < kAngleBlock; ++i) {
    const float dx = x[i] - ox;
    const float dy = y[i] - oy;
    const double sum = std::fabs(static_cast<double>(dx)) + std::fabs(static_cast<double>(dy));
    // Coincident points (sum 0, dy a zero) divide by 2^-60, below every
    // other sum, and give a zero: the division is never skipped, which
    // would be a branch.
    const double e = static_cast<double>(dy) / std::max(sum, 0x1p-60);
    const double bound = std::fabs(e) * 0x1p-50;
    const float lo = static_cast<float>(e - bound);
    const float hi = static_cast<float>(e + bound);
    const float angle = AngleOfT(lo, dx, dy);
    const bool settled = lo == hi;
    theta[i] = settled ? angle : std::numeric_limits<float>::quiet_NaN();
    unsettled[i] += settled ? 0 : 1;
    smallest.Take(i, angle, block);
  }
}

// One block of candidates in SINGLE arithmetic alone: their pseudo-angles,
// PseudoAngle's wherever each one's sum |dx| + |dy| is exact, and per lane
// whether one was not (the exact sums, above).
[[gnu::always_inline]] inline void ExactSumBlock(float ox, float oy, const float* x, const float* y, float* theta,
                                                 std::int32_t* inexact, Smallest& smallest, std::int32_t block) {
  for (std::size_t i = 0; i < kAngleBlock; ++i) {
    const float dx = x[i] - ox;
    const float dy = y[i] - oy;
    const float ax = std::fabs(dx), ay = std::fabs(dy);
    const float a = ax > ay ? ax : ay, b = ax > ay ? ay : ax;
    const float sum = a + b;
    inexact[i] |= sum - a != b ? 1 : 0;
    const float t = dy / (sum > 0x1p-100f ? sum : 0x1p-100f);
    const float angle = AngleOfT(t, dx, dy);
    theta[i] = angle;
    smallest.Take(i, angle, block);
  }
}

// A pass over the candidates in blocks of kAngleBlock, the last one
// filled up with the origin itself: those candidates are coincident,
// settled, never chosen and never read. The last block is filled first, so
// that its stores are done with before its block reads them whole.
template <class Block>
[[gnu::always_inline]] inline void EachBlock(Point origin, const Point* points, std::size_t count, float* theta,
                                             Block&& block) {
  const std::size_t full = count - count % kAngleBlock;
  float last_x[kAngleBlock], last_y[kAngleBlock];
  if (full < count) {
    // Masks, not a branch per lane, whose place moves from pass to pass
    // (the point read for a lane past count is the block's first, which is
    // there).
    const std::uint32_t ox = std::bit_cast<std::uint32_t>(origin.x), oy = std::bit_cast<std::uint32_t>(origin.y);
    for (std::size_t j = 0; j < kAngleBlock; ++j) {
      const std::size_t there = std::size_t{0} - static_cast<std::size_t>(full + j < count);
      const Point p = points[full + (j & there)];
      const auto keep = static_cast<std::uint32_t>(there);
      last_x[j] = std::bit_cast<float>((std::bit_cast<std::uint32_t>(p.x) & keep) | (ox & ~keep));
      last_y[j] = std::bit_cast<float>((std::bit_cast<std::uint32_t>(p.y) & keep) | (oy & ~keep));
    }
  }
  float x[kAngleBlock], y[kAngleBlock];
  for (std::size_t i = 0; i < full; i += kAngleBlock) {
    for (std::size_t j = 0; j < kAngleBlock; ++j) {
      x[j] = points[i + j].x;
      y[j] = points[i + j].y;
    }
    block(x, y, theta + i, static_cast<std::int32_t>(i / kAngleBlock));
  }
  if (full < count) block(last_x, last_y, theta + full, static_cast<std::int32_t>(full / kAngleBlock));
}

// The estimates in double, for a set of candidates with an inexact sum.
[[gnu::always_inline]] inline std::size_t EstimateInDouble(Point origin, const Point* points, std::size_t count,
                                                            float above, float* theta, std::size_t* chosen) {
  std::int32_t unsettled[kAngleBlock] = {};
  Smallest smallest(above);
  EachBlock(origin, points, count, theta, [&](const float* x, const float* y, float* out, std::int32_t block) {
    EstimateBlock(origin.x, origin.y, x, y, out, unsettled, smallest, block);
  });
  std::size_t total = 0;
  for (const std::int32_t lane : unsettled) total += static_cast<std::size_t>(lane);
  *chosen = smallest.Chosen(count);
  return total;
}

// Every sum exact, the usual case, settles every pseudo-angle; otherwise
// `in_double` (EstimateInDouble for the same target, kept out of line so
// that this loop has the registers to itself) estimates them all again.
[[gnu::always_inline]] inline std::size_t EstimateAll(Point origin, const Point* points, std::size_t count,
                                                       float above, float* theta, std::size_t* chosen,
                                                       AngleEstimator in_double) {
  std::int32_t inexact[kAngleBlock] = {};
  Smallest smallest(above);
  EachBlock(origin, points, count, theta, [&](const float* x, const float* y, float* out, std::int32_t block) {
    ExactSumBlock(origin.x, origin.y, x, y, out, inexact, smallest, block);
  });
  std::int32_t any = 0;
  for (const std::int32_t lane : inexact) any |= lane;
  if (any != 0) return in_double(origin, points, count, above, theta, chosen);
  *chosen = smallest.Chosen(count);
  return 0;
}

[[gnu::always_inline]] inline std::size_t SelectAll(const float* theta, std::size_t count, float above) {
  Smallest smallest(above);
  const auto blocks = static_cast<std::int32_t>((count + kAngleBlock - 1) / kAngleBlock);
  for (std::int32_t b = 0; b < blocks; ++b) {
    for (std::size_t l = 0; l < kAngleBlock; ++l) smallest.Take(l, theta[static_cast<std::size_t>(b) * kAngleBlock + l], b);
  }
  return smallest.Chosen(count);
}

[[gnu::noinline]] std::size_t EstimateInDoublePortable(Point origin, const Point* points, std::size_t count,
                                                        float above, float* theta, std::size_t* chosen) {
  return EstimateInDouble(origin, points, count, above, theta, chosen);
}

std::size_t EstimatePortable(Point origin, const Point* points, std::size_t count, float above, float* theta,
                             std::size_t* chosen) {
  return EstimateAll(origin, points, count, above, theta, chosen, EstimateInDoublePortable);
}

std::size_t SelectPortable(const float* theta, std::size_t count, float above) {
  return SelectAll(theta, count, above);
}

#if defined(__x86_64__) && defined(__GNUC__)
#define CORE_ANGLE_FILTER_AVX2 1
// The same code for processors with AVX2: four doubles or eight SINGLEs
// per operation. Chosen only where the processor reports it (see
// FiltersOfThisProcessor).
[[gnu::noinline]] __attribute__((target("avx2"))) std::size_t EstimateInDoubleAvx2(
    Point origin, const Point* points, std::size_t count, float above, float* theta, std::size_t* chosen) {
  return EstimateInDouble(origin, points, count, above, theta, chosen);
}

__attribute__((target("avx2"))) std::size_t EstimateAvx2(Point origin, const Point* points, std::size_t count,
                                                          float above, float* theta, std::size_t* chosen) {
  return EstimateAll(origin, points, count, above, theta, chosen, EstimateInDoubleAvx2);
}

__attribute__((target("avx2"))) std::size_t SelectAvx2(const float* theta, std::size_t count, float above) {
  return SelectAll(theta, count, above);
}
#endif

std::vector<AngleFilter> FiltersOfThisProcessor() {
  std::vector<AngleFilter> filters = {{"portable", EstimatePortable, SelectPortable}};
#ifdef CORE_ANGLE_FILTER_AVX2
  if (__builtin_cpu_supports("avx2")) filters.push_back({"avx2", EstimateAvx2, SelectAvx2});
#endif
  return filters;
}

}  // namespace

bool InAngleFilterDomain(std::span<const Point> points) {
  // Blocks of fixed length, for vector operations, then the rest.
  std::uint32_t outside[kAngleBlock] = {};
  std::size_t i = 0;
  for (; i + kAngleBlock <= points.size(); i += kAngleBlock) {
    for (std::size_t l = 0; l < kAngleBlock; ++l) outside[l] |= Outside(points[i + l].x) | Outside(points[i + l].y);
  }
  for (; i < points.size(); ++i) outside[0] |= Outside(points[i].x) | Outside(points[i].y);
  std::uint32_t any = 0;
  for (const std::uint32_t lane : outside) any |= lane;
  return any == 0;
}

std::span<const AngleFilter> AngleFilters() {
  static const std::vector<AngleFilter> filters = FiltersOfThisProcessor();
  return filters;
}

const AngleFilter& ChosenAngleFilter() {
  static const AngleFilter& chosen = AngleFilters().back();
  return chosen;
}

}  // namespace core
