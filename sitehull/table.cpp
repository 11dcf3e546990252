/*
 * Turns the year records into one table, CSV or JSON, appended to the output's text. Sites writes
 * what stands before the first record, Year adds one record and then calls Spill, and End closes
 * what the JSON form left open, so the calls must come in that order. Both formats draw their
 * names and values from two parallel arrays, and a visitor for each format turns the values into
 * text.
 */
#include "sitehull/table.hpp"

#include <array>
#include <variant>

#include "sitehull/floattext.hpp"
#include "sitehull/text.hpp"

namespace sitehull {
namespace {

// A year's columns, in the table's order; each format writes the values its
// own way (a text is a CSV field or a JSON string).
using Value = std::variant<std::string_view, long long, float>;
// ValuesOf must keep this order: name i labels value i in the CSV header as in the JSON members.
constexpr std::array<std::string_view, 6> kColumns = {"year", "fires", "area", "share", "rule", "vertices"};

// The text values are held as views, so the array must not outlive the strings they point into.
std::array<Value, 6> ValuesOf(const YearView& year) {
  return {year.year, static_cast<long long>(year.fires), year.area, year.share, RuleName(year.rule),
          static_cast<long long>(year.vertices)};
}

struct CsvValue {
  std::string& text;
  void operator()(std::string_view field) const { AppendCsvField(text, field); }
  void operator()(long long number) const { AppendInteger(text, number); }
  void operator()(float number) const { AppendFloat(text, number); }
};

struct JsonValue {
  std::string& text;
  void operator()(std::string_view string) const { AppendJsonString(text, string); }
  void operator()(long long number) const { AppendInteger(text, number); }
  void operator()(float number) const { AppendFloat(text, number); }
};

}  // namespace

void AppendYearMembers(std::string& text, const YearView& year) {
  // The members' names as JSON strings, made once.
  static const std::array<std::string, 6> kKeys = [] {
    std::array<std::string, 6> keys;
    for (std::size_t i = 0; i < kColumns.size(); ++i) {
      AppendJsonString(keys[i], kColumns[i]);
      keys[i] += ": ";
    }
    return keys;
  }();
  const auto values = ValuesOf(year);
  for (std::size_t i = 0; i < kColumns.size(); ++i) {
    if (i > 0) text += ", ";
    text += kKeys[i];
    std::visit(JsonValue{text}, values[i]);
  }
}

void TableWriter::Sites(const SiteSet& sites) {
  std::string& text = out_.text();
  if (format_ == TableFormat::kCsv) {
    for (std::size_t i = 0; i < kColumns.size(); ++i) {
      if (i > 0) text += ',';
      // The fixed names hold no comma, quote or line end, so they go out without AppendCsvField.
      text += kColumns[i];
    }
    text += "\r\n";
    return;
  }
  text += "{\"total_area\": ";
  AppendFloat(text, sites.total_area);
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

void TableWriter::Year(const YearView& year) {
  std::string& text = out_.text();
  if (format_ == TableFormat::kCsv) {
    const auto values = ValuesOf(year);
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (i > 0) text += ',';
      std::visit(CsvValue{text}, values[i]);
    }
    text += "\r\n";
  } else {
    // The comma stands before every object but the first, so none trails after the last one, and a
    // table without years still closes as an empty array.
    text += first_year_ ? "\n{" : ",\n{";
    AppendYearMembers(text, year);
    text += '}';
  }
  first_year_ = false;
  out_.Spill();
}

void TableWriter::End() {
  // Closes the years array and the outer object that Sites opened.
  if (format_ == TableFormat::kJson) out_.text() += "\n]}\n";
}

}  // namespace sitehull
