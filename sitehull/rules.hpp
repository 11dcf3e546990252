#pragma once
// The two programs' rule sets, named for what they mean: the coordinate
// unit, the reported area unit, the year parameters and the share.
#include <string_view>

#include "core/year.hpp"
#include "hulrep/params.hpp"
#include "sitehull/exact_hull.hpp"

namespace sitehull {

enum class RuleSet { kPatchsum, kHulrep };
enum class ShareUnit { kFraction, kPercent };  // how the report gives the share
using Unit = hulrep::Unit;  // the coordinates' unit, kFeet or kMetres

struct Rules {
  RuleSet set;
  Unit unit;
  core::YearParams params;     // what the program passes to the year evaluation
  std::string_view name;       // "patchsum" or "hulrep"
  std::string_view coordinate_unit;  // "feet" or "metres"
  std::string_view area_unit;  // "acres" or "hectares"
  std::string_view area_symbol;  // "acres" or "ha", after a number
  ShareUnit share;
  std::string_view share_unit;  // "fraction" (area / total) or "percent"
  // Square coordinate units in the area unit, exactly (the true areas'
  // divisor; the programs divide by a SINGLE or a double near it).
  UnitRatio exact_ratio;

  // The year's share of the total as the program's report computes it.
  // Raises 11 (6 when the area is 0 too) for a total of 0.
  textio::SINGLE Share(textio::SINGLE area, textio::SINGLE total) const;
  // A share as these rules keep it, in percent (for people to read).
  double Percent(textio::SINGLE share) const;
};

// The programs' own year rules and shares: PATCHSUM's (feet, acres, the
// share as a fraction) or HULREP's (feet or metres, hectares, the share in
// percent). PATCHSUM takes feet only: callers refuse metres before asking.
Rules MakeRules(RuleSet set, Unit unit);

// The name of a rule as the outputs write it: none, single, strip,
// strip-minimum, hull, hull-minimum.
std::string_view RuleName(core::YearRule rule);

}  // namespace sitehull
