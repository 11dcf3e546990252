/*
 * Fills in a Rules for one of the two programs, then uses it to work out a year's share and to
 * bring that share to percent. What MakeRules sets decides what the methods do: `set` picks the
 * program's own share function, and `share` says whether its result is a fraction or already a
 * percentage.
 */
#include "sitehull/rules.hpp"

#include "hulrep/report.hpp"
#include "patchsum/params.hpp"
#include "patchsum/report.hpp"

namespace sitehull {
namespace {

// An acre is 43560 square feet; a foot is 0.3048 m, so a hectare is
// 10^4 / 0.3048^2 = 10^12 / 9290304 square feet.
constexpr UnitRatio kSquareFeetPerAcre{43560, 1};
// Kept as two whole numbers because the quotient, about 107639.104, has no finite decimal or
// binary form.
constexpr UnitRatio kSquareFeetPerHectare{1000000000000, 9290304};
constexpr UnitRatio kSquareMetresPerHectare{10000, 1};

}  // namespace

Rules MakeRules(RuleSet set, Unit unit) {
  if (set == RuleSet::kPatchsum) {
    // The unit argument plays no part here: these rules always come back in feet.
    return Rules{set, Unit::kFeet, patchsum::MakeYearParams(), "patchsum", "feet", "acres", "acres",
                 ShareUnit::kFraction, "fraction", kSquareFeetPerAcre};
  }
  const bool feet = unit == Unit::kFeet;
  return Rules{set,
               unit,
               hulrep::MakeYearParams(unit),
               "hulrep",
               feet ? "feet" : "metres",
               "hectares",
               "ha",
               ShareUnit::kPercent,
               "percent",
               feet ? kSquareFeetPerHectare : kSquareMetresPerHectare};
}

textio::SINGLE Rules::Share(textio::SINGLE area, textio::SINGLE total) const {
  return set == RuleSet::kPatchsum ? patchsum::ShareOfTotal(area, total) : hulrep::ShareOfTotal(area, total);
}

double Rules::Percent(textio::SINGLE share) const {
  // The parameter hides the member of the same name, so this-> is needed. A fraction of 0.125
  // gives 12.5; a share already in percent is returned unchanged.
  switch (this->share) {
    case ShareUnit::kFraction: return share * 100.0;
    case ShareUnit::kPercent: return share;
  }
  return share;
}

std::string_view RuleName(core::YearRule rule) {
  switch (rule) {
    case core::YearRule::kNone: return "none";
    case core::YearRule::kSingle: return "single";
    case core::YearRule::kStrip: return "strip";
    case core::YearRule::kStripMinimum: return "strip-minimum";
    case core::YearRule::kHull: return "hull";
    case core::YearRule::kHullMinimum: return "hull-minimum";
  }
  // Reached only by a value outside the enumeration.
  return "none";
}

}  // namespace sitehull
