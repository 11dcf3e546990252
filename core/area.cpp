#include "core/area.hpp"

namespace core {

using textio::Ext;
using textio::Load;
using textio::Store;
using textio::Wrap;

SINGLE PolygonArea(INTEGER m, const PointArray& work) {
  SINGLE s = 0.0f;
  // One diagonal direction is summed completely before the other is taken
  // off; the order is part of the result.
  for (INTEGER i = 1; i <= m; i = Wrap(i + 1)) {
    s = Store(Load(work(i).x) * Load(work(i + 1).y) + Load(s));
  }
  for (INTEGER i = 1; i <= m; i = Wrap(i + 1)) {
    s = Store(Load(s) - Load(work(i + 1).x) * Load(work(i).y));
  }
  return Store(Load(s) * Ext(0.5f));
}

}  // namespace core
