/*
 * Streams a single JSON object into the output's text: Sites opens the object and its array of
 * years, Year appends one element, and End closes both. The text is complete JSON only when the
 * calls come in that order, with Sites and End once each.
 */
#include "sitehull/json.hpp"

#include <utility>

#include "sitehull/files.hpp"
#include "sitehull/floattext.hpp"
#include "sitehull/text.hpp"
#include "sitehull/year_columns.hpp"

namespace sitehull {

void JsonWriter::Sites(const SiteSet& sites) {
  std::string& text = out_.text();
  text += "{\"total_area\": ";
  AppendFloat(text, sites.total_area);
  text += ", \"exact_total_area\": ";
  AppendDouble(text, sites.exact_total_area);
  for (const auto& [key, value] : {std::pair{"rules", rules_.name},
                                   {"coordinate_unit", rules_.coordinate_unit},
                                   {"area_unit", rules_.area_unit},
                                   {"share_unit", rules_.share_unit}}) {
    text += ", ";
    AppendJsonString(text, key);
    text += ": ";
    AppendJsonString(text, value);
  }
  text += ", \"years\": [";
}

void JsonWriter::Year(const YearView& year) {
  std::string& text = out_.text();
  // The comma goes before every element but the first, so none trails and an array without years
  // stays valid.
  text += first_year_ ? "\n{" : ",\n{";
  AppendYearMembers(text, year, rules_);
  text += '}';
  first_year_ = false;
  out_.Spill();
}

void JsonWriter::End() { out_.text() += "\n]}\n"; }

std::unique_ptr<YearSink> MakeJsonWriter(const SinkContext& context) {
  return std::make_unique<JsonWriter>(context.out, context.rules);
}

}  // namespace sitehull
