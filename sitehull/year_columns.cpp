#include "sitehull/year_columns.hpp"

#include "sitehull/floattext.hpp"
#include "sitehull/text.hpp"

namespace sitehull {
namespace {

struct JsonValue {
  std::string& text;
  void operator()(std::string_view string) const { AppendJsonString(text, string); }
  void operator()(long long number) const { AppendInteger(text, number); }
  void operator()(float number) const { AppendFloat(text, number); }
  void operator()(double number) const { AppendDouble(text, number); }
  void operator()(bool truth) const { text += truth ? "true" : "false"; }
};

}  // namespace

std::array<YearValue, kYearColumns.size()> YearValues(const YearView& year) {
  return {year.year,
          static_cast<long long>(year.fires),
          year.area,
          year.share,
          RuleName(year.rule),
          static_cast<long long>(year.vertices),
          year.exact_area,
          static_cast<long long>(year.exact_shape.size()),
          year.legacy_hull_differs};
}

void AppendYearMembers(std::string& text, const YearView& year) {
  // The members' names as JSON strings, made once.
  static const std::array<std::string, kYearColumns.size()> kKeys = [] {
    std::array<std::string, kYearColumns.size()> keys;
    for (std::size_t i = 0; i < kYearColumns.size(); ++i) {
      AppendJsonString(keys[i], kYearColumns[i]);
      keys[i] += ": ";
    }
    return keys;
  }();
  const auto values = YearValues(year);
  for (std::size_t i = 0; i < kYearColumns.size(); ++i) {
    if (i > 0) text += ", ";
    text += kKeys[i];
    std::visit(JsonValue{text}, values[i]);
  }
}

}  // namespace sitehull
