#pragma once
// HULREP's year rules: hectares from feet or from metres.
#include "core/year.hpp"

namespace hulrep {

using textio::SINGLE;

enum class Unit { kFeet, kMetres };

// UnitDivisor: the square units in one hectare as the nearest SINGLE
// (107639.104... square feet stored as 107639.1015625; 10000 square metres),
// so that it enters the quotients exactly as stored.
SINGLE UnitDivisor(Unit unit);

// The year rules over UnitDivisor: one site counts 0.1 hectare, two sites at
// least 0.1 and three or more at least 1.
core::YearParams MakeYearParams(Unit unit);

}  // namespace hulrep
