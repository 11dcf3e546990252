#pragma once
// A year's values as the pictures word them for people: areas with two
// decimals and their unit, shares in percent whatever the rules keep,
// fires counted, rules in words.
#include <cstdint>
#include <optional>
#include <string>

#include "core/year.hpp"
#include "sitehull/rules.hpp"
#include "sitehull/source.hpp"

namespace sitehull {

// "163.57 acres"; with `grouped`, thousands set apart: "88,905.44 acres".
std::string AreaText(double area, const Rules& rules, bool grouped = false);

// "1.8%"; a share too small for one decimal is still not none: "<0.1%";
// "no share" where the total gives none.
std::string PercentText(std::optional<SINGLE> share, const Rules& rules);

// "1 fire", "4 fires".
std::string FiresText(std::int64_t fires);

// "no fires", "one site", "strip", "strip, raised to the minimum", "hull",
// "hull, raised to the minimum".
std::string RuleText(core::YearRule rule);

}  // namespace sitehull
