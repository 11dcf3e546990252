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
};

}  // namespace

std::array<YearValue, 6> YearValues(const YearView& year) {
  return {year.year, static_cast<long long>(year.fires), year.area, year.share, RuleName(year.rule),
          static_cast<long long>(year.vertices)};
}

void AppendYearMembers(std::string& text, const YearView& year) {
  // The members' names as JSON strings, made once.
  static const std::array<std::string, 6> kKeys = [] {
    std::array<std::string, 6> keys;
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
