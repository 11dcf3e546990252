#pragma once
// A year's share of the total area, as each report computes it: the stored
// year area and the stored total enter exactly, the quotient is formed in Ext
// and stored once. A total of 0 raises 11 (6 when the area is 0 too).
#include "textio/arith/arith.hpp"

namespace core {

using textio::SINGLE;

// PATCHSUM's third column: area / total, a fraction.
inline SINGLE FractionOfTotal(SINGLE area, SINGLE total) {
  return textio::Store(textio::Divide(textio::Load(area), textio::Load(total)));
}

// HULREP's AREA%: area x 100 / total, the 32-bit constant 100 entering the
// product exactly.
inline SINGLE PercentOfTotal(SINGLE area, SINGLE total) {
  return textio::Store(
      textio::Divide(textio::Load(area) * textio::Ext(100.0f), textio::Load(total)));
}

}  // namespace core
