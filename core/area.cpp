#include "core/area.hpp"

namespace core {

using textio::Ext;
using textio::Load;
using textio::Store;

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
