/*
 * Fixes the acre rules for coordinates in feet, with one acre as the least non-empty year.
 */
#include "patchsum/params.hpp"

namespace patchsum {

core::YearParams MakeYearParams() {
  return core::YearParams{
      .unit_divisor = textio::Ext(43560.0),
      .area_for_one = 1.0f,
      .minimum_for_two = 1.0f,
      .minimum_for_three = 1.0f,
      .factor_for_two = 3.1416f,
  };
}

}  // namespace patchsum
