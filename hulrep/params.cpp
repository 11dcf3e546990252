/*
 * Supplies the year rules for a unit: the divisor is a SINGLE from UnitDivisor, widened by Load,
 * and the other four values are the same for both units.
 */
#include "hulrep/params.hpp"

namespace hulrep {

SINGLE UnitDivisor(Unit unit) {
  switch (unit) {
    case Unit::kFeet:
      return 107639.1041670972f;
    case Unit::kMetres:
      return 10000.0f;
  }
  return 10000.0f;  // not reached: the switch names every unit
}

core::YearParams MakeYearParams(Unit unit) {
  return core::YearParams{
      .unit_divisor = textio::Load(UnitDivisor(unit)),
      .area_for_one = 0.1f,
      .minimum_for_two = 0.1f,
      .minimum_for_three = 1.0f,
      .factor_for_two = 3.1416f,
  };
}

}  // namespace hulrep
