#include "hulrep/params.hpp"

namespace hulrep {
namespace {

// Square units in one hectare, by unit, as the nearest SINGLE.
constexpr core::SINGLE kSquareUnitsPerHectare[] = {
    /* kFeet */ 107639.1041670972f,
    /* kMetres */ 10000.0f,
};

}  // namespace

core::YearParams MakeYearParams(Unit unit) {
  return core::YearParams{
      .unit_divisor = textio::Load(kSquareUnitsPerHectare[static_cast<int>(unit)]),
      .area_for_one = 0.1f,
      .minimum_for_two = 0.1f,
      .minimum_for_three = 1.0f,
      .factor_for_two = 3.1416f,
  };
}

}  // namespace hulrep
