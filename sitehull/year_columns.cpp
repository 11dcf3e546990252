/*
 * Turns one year's view into nine values and writes them as JSON members. YearValues and
 * YearColumns build parallel arrays matched by index alone, so a column added or moved in one must
 * change in the other too. AppendYearMembers walks both, sending each value through a visitor that
 * appends to the caller's string.
 */
#include "sitehull/year_columns.hpp"

#include "sitehull/floattext.hpp"
#include "sitehull/text.hpp"

namespace sitehull {
namespace {

// The using line keeps the base's overloads visible; the operator declared here would otherwise
// hide them and std::visit would not compile.
struct JsonValue : NonTextValue {
  using NonTextValue::operator();
  void operator()(std::string_view string) const { AppendJsonString(text, string); }
};

}  // namespace

void NonTextValue::operator()(long long number) const { AppendInteger(text, number); }
void NonTextValue::operator()(float number) const { AppendFloat(text, number); }
void NonTextValue::operator()(double number) const { AppendDouble(text, number); }

std::array<YearValue, kYearColumnCount> YearValues(const YearView& year) {
  return {year.year,
          static_cast<long long>(year.fires),
          year.area,
          year.share ? YearValue(*year.share) : YearValue(std::monostate()),
          RuleName(year.rule),
          static_cast<long long>(year.vertices),
          year.exact_area,
          static_cast<long long>(year.exact_shape.size()),
          year.legacy_hull_differs};
}

std::array<std::string, kYearColumnCount> YearColumns(const Rules& rules) {
  return {"year",     "fires",      "area_" + std::string(rules.area_symbol), "share_" + std::string(rules.share_unit),
          "rule",     "vertices",   "exact_area",
          "exact_vertices", "legacy_hull_differs"};
}

void AppendYearMembers(std::string& text, const YearView& year, const Rules& rules) {
  // The members' names as JSON strings, made once for each rule set.
  using Keys = std::array<std::string, kYearColumnCount>;
  // Cached by rule set alone, so no name may come to depend on the unit, fixed here at feet. The
  // enum's values serve as indexes and must stay 0 and 1.
  static const std::array<Keys, 2> kKeys = [] {
    std::array<Keys, 2> keys;
    for (const RuleSet set : {RuleSet::kPatchsum, RuleSet::kHulrep}) {
      const auto names = YearColumns(MakeRules(set, Unit::kFeet));
      for (std::size_t i = 0; i < names.size(); ++i) {
        AppendJsonString(keys[static_cast<int>(set)][i], names[i]);
        keys[static_cast<int>(set)][i] += ": ";
      }
    }
    return keys;
  }();
  const Keys& keys = kKeys[static_cast<int>(rules.set)];
  const auto values = YearValues(year);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (i > 0) text += ", ";
    text += keys[i];
    std::visit(JsonValue{{text, "null"}}, values[i]);
  }
}

}  // namespace sitehull
