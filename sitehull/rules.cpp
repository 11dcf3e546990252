/*
 * Fills in a Rules value for the chosen rule set, sends the share to that program's own formula,
 * and names the year rules for the outputs.
 */
#include "sitehull/rules.hpp"

#include "hulrep/report.hpp"
#include "patchsum/params.hpp"
#include "patchsum/report.hpp"

namespace sitehull {

Rules MakeRules(RuleSet set, Unit unit) {
  if (set == RuleSet::kPatchsum) {
    // The unit argument has no effect here: this set is in feet.
    return Rules{set, Unit::kFeet, patchsum::MakeYearParams(), "patchsum", "feet", "acres", "fraction"};
  }
  const bool feet = unit == Unit::kFeet;
  return Rules{set,
               unit,
               hulrep::MakeYearParams(unit),
               "hulrep",
               feet ? "feet" : "metres",
               "hectares",
               "percent"};
}

textio::SINGLE Rules::Share(textio::SINGLE area, textio::SINGLE total) const {
  return set == RuleSet::kPatchsum ? patchsum::ShareOfTotal(area, total) : hulrep::ShareOfTotal(area, total);
}

std::string_view RuleName(core::YearRule rule) {
  // Indexed by the enumerator's value, so the order must follow core::YearRule.
  constexpr std::string_view kNames[] = {"none", "single", "strip", "hull", "hull-minimum"};
  return kNames[static_cast<int>(rule)];
}

}  // namespace sitehull
