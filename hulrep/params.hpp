#pragma once
// HULREP's year rules: hectares from feet or from metres.
#include "core/year.hpp"

namespace hulrep {

enum class Unit { kFeet, kMetres };

// The divisor is the number of square units per hectare as a SINGLE
// (107639.104... square feet stored as 107639.1015625; 10000 square metres),
// so it enters the quotients exactly as stored. One site counts 0.1 hectare,
// two sites at least 0.1 and three or more at least 1.
core::YearParams MakeYearParams(Unit unit);

}  // namespace hulrep
