#include "core/area.hpp"

#include <bit>
#include <cfloat>
#include <cstdint>

#include "core/angle_filter.hpp"

// The sums in double need double operations rounded to double, each once.
static_assert(FLT_EVAL_METHOD == 0, "the shoelace's sums in double need double operations rounded once");

namespace core {

using textio::Ext;
using textio::Load;
using textio::Store;

namespace {

// Why a step may be taken in double. A step stores S' = round24(round64(e))
// for e = x y + S or e = S - x y, exactly: x y, of two SINGLEs, is exact in
// 64 bits and in 53. In double, d = round53(e) is within half a unit of its
// last place (ulp) of e. A midpoint between two adjacent SINGLEs has 25
// significant bits, so it is a double and an Ext. If d lies at least 2 ulp
// from every midpoint, e lies at least 1.5 ulp from every one and
// round64(e) (within 2^-11 ulp of e) too: e, round64(e) and d lie strictly
// between the same two midpoints, and each rounds to the one SINGLE there,
// S' = round24(d). In d's bits the midpoints of its binade are where the 29
// bits below a SINGLE's significand read 2^28, those of the binades next to
// it farther than 2^27 ulp.
//
// In the angle filter's domain (every coordinate 0 or of a magnitude in
// [2^-30, 2^31)) every coordinate is a multiple of 2^-53, so every product
// and every S is a multiple of 2^-106 (a rounded S of 2^-82 or more is a
// multiple of its coarser unit, a smaller one is exact) and far below the
// SINGLE range: no step raises an error, none is subnormal, and the final
// S x 0.5 is exact in SINGLE as in Ext.
bool ClearOfMidpoints(double d) {
  const std::int64_t below = static_cast<std::int64_t>(std::bit_cast<std::uint64_t>(d) & 0x1FFFFFFFu) - 0x10000000;
  return below >= 2 || below <= -2;
}

// A step in double where that settles S', in Ext elsewhere.
SINGLE Step(SINGLE s, SINGLE x, SINGLE y, bool add) {
  const double product = static_cast<double>(x) * static_cast<double>(y);
  const double d = add ? product + static_cast<double>(s) : static_cast<double>(s) - product;
  if (ClearOfMidpoints(d)) return static_cast<float>(d);
  return add ? Store(Load(x) * Load(y) + Load(s)) : Store(Load(s) - Load(x) * Load(y));
}

SINGLE InDouble(std::span<const Point> work, std::size_t m) {
  SINGLE s = 0.0f;
  for (std::size_t i = 0; i < m; ++i) s = Step(s, work[i].x, work[i + 1].y, true);
  for (std::size_t i = 0; i < m; ++i) s = Step(s, work[i + 1].x, work[i].y, false);
  return s * 0.5f;
}

}  // namespace

// Counts in std::size_t, as wide as the memory: the programs' 16-bit
// INTEGER counter cannot wrap at their m of at most 99, and any number of
// vertices needs the wide one.
SINGLE PolygonArea(std::span<const Point> work, std::size_t m) {
  SINGLE s = 0.0f;
  // One diagonal direction is summed completely before the other is taken
  // off; the order is part of the result. A polygon without its closing
  // slot sums what there is, then reaches past the end.
  if (m > 0 && m >= work.size()) {
    for (std::size_t i = 0; i + 1 < work.size(); ++i) {
      s = Store(Load(work[i].x) * Load(work[i + 1].y) + Load(s));
    }
    textio::RunError(textio::err::kSubscriptOutOfRange);
  }
  if (m < work.size() && InAngleFilterDomain(work.first(m + 1))) return InDouble(work, m);
  for (std::size_t i = 0; i < m; ++i) {
    s = Store(Load(work[i].x) * Load(work[i + 1].y) + Load(s));
  }
  for (std::size_t i = 0; i < m; ++i) {
    s = Store(Load(s) - Load(work[i + 1].x) * Load(work[i].y));
  }
  return Store(Load(s) * Ext(0.5f));
}

SINGLE PolygonArea(INTEGER m, const PointArray& work) {
  return PolygonArea(work.Span(), m > 0 ? static_cast<std::size_t>(m) : 0);
}

}  // namespace core
