#include "sitehull/rules.hpp"

#include "core/share.hpp"

namespace sitehull {

Rules MakeRules(RuleSet set, Unit unit) {
  if (set == RuleSet::kPatchsum) {
    return Rules{set, Unit::kFeet, core::PatchsumYearParams(), "patchsum", "feet", "acres", "fraction"};
  }
  const bool feet = unit == Unit::kFeet;
  return Rules{set,
               unit,
               core::HulrepYearParams(feet ? core::kSquareFeetPerHectare : core::kSquareMetresPerHectare),
               "hulrep",
               feet ? "feet" : "metres",
               "hectares",
               "percent"};
}

textio::SINGLE Rules::Share(textio::SINGLE area, textio::SINGLE total) const {
  return set == RuleSet::kPatchsum ? core::FractionOfTotal(area, total)
                                   : core::PercentOfTotal(area, total);
}

std::string_view RuleName(core::YearRule rule) {
  constexpr std::string_view kNames[] = {"none", "single", "strip", "hull", "hull-minimum"};
  return kNames[static_cast<int>(rule)];
}

}  // namespace sitehull
