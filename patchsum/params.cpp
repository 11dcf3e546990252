#include "patchsum/params.hpp"

namespace patchsum {
namespace {

// Square feet in one acre, a 64-bit constant.
textio::Ext UnitDivisor() { return textio::Ext(43560.0); }

}  // namespace

core::YearParams MakeYearParams() {
  return core::YearParams{
      .unit_divisor = UnitDivisor(),
      .area_for_one = 1.0f,
      .minimum_for_two = 1.0f,
      .minimum_for_three = 1.0f,
      .factor_for_two = 3.1416f,
  };
}

}  // namespace patchsum
