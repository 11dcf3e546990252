/*
 * Puts a year's computed values into short phrases, with the number formatting left to the
 * floattext helpers and the percent scale to Rules.
 */
#include "sitehull/picture_text.hpp"

#include "sitehull/floattext.hpp"
#include "sitehull/ticks.hpp"

namespace sitehull {

std::string AreaText(double area, const Rules& rules, bool grouped) {
  return (grouped ? GroupedText(area, 2) : FixedText(area, 2)) + ' ' + std::string(rules.area_symbol);
}

std::string PercentText(std::optional<SINGLE> share, const Rules& rules) {
  if (!share) return "no share";
  const double percent = rules.Percent(*share);
  // One decimal would turn 0.04 into "0.0%", as if there were nothing, so it reads "<0.1%"; a
  // share of exactly 0 still reads "0.0%".
  return percent > 0 && percent < 0.05 ? "<0.1%" : FixedText(percent, 1) + "%";
}

std::string FiresText(std::int64_t fires) { return std::to_string(fires) + (fires == 1 ? " fire" : " fires"); }

std::string RuleText(core::YearRule rule) {
  switch (rule) {
    case core::YearRule::kNone: return "no fires";
    case core::YearRule::kSingle: return "one site";
    case core::YearRule::kStrip: return "strip";
    case core::YearRule::kStripMinimum: return "strip, raised to the minimum";
    case core::YearRule::kHull: return "hull";
    case core::YearRule::kHullMinimum: return "hull, raised to the minimum";
  }
  // Reached only by a value that matches no case.
  return "";
}

}  // namespace sitehull
