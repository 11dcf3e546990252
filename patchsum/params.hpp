#pragma once
// PATCHSUM's year rules: acres from square feet.
#include "core/year.hpp"

namespace patchsum {

// The divisor is the 64-bit constant 43560, so each quotient is formed
// against 43560 itself; one site or a small patch counts one acre, and two
// sites a strip of width 3.1416 feet per foot of their distance.
core::YearParams MakeYearParams();

}  // namespace patchsum
