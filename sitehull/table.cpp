#include "sitehull/table.hpp"

#include "sitehull/floattext.hpp"
#include "sitehull/text.hpp"

namespace sitehull {

void AppendYearMembers(std::string& text, const YearView& year) {
  text += "\"year\": ";
  AppendJsonString(text, year.year);
  text += ", \"fires\": ";
  AppendInteger(text, year.fires);
  text += ", \"area\": ";
  AppendFloat(text, year.area);
  text += ", \"share\": ";
  AppendFloat(text, year.share);
  text += ", \"rule\": \"";
  text += RuleName(year.rule);
  text += "\", \"vertices\": ";
  AppendInteger(text, year.vertices);
}

void TableWriter::Sites(const SiteSet& sites) {
  std::string& text = out_.text();
  if (format_ == TableFormat::kCsv) {
    text += "year,fires,area,share,rule,vertices\r\n";
    return;
  }
  text += "{\"total_area\": ";
  AppendFloat(text, sites.total_area);
  for (const auto& [key, value] : {std::pair{"rules", rules_.name},
                                   {"coordinate_unit", rules_.coordinate_unit},
                                   {"area_unit", rules_.area_unit},
                                   {"share", rules_.share}}) {
    text += ", \"";
    text += key;
    text += "\": ";
    AppendJsonString(text, value);
  }
  text += ", \"years\": [";
}

void TableWriter::Year(const YearView& year) {
  std::string& text = out_.text();
  if (format_ == TableFormat::kCsv) {
    AppendCsvField(text, year.year);
    text += ',';
    AppendInteger(text, year.fires);
    text += ',';
    AppendFloat(text, year.area);
    text += ',';
    AppendFloat(text, year.share);
    text += ',';
    text += RuleName(year.rule);
    text += ',';
    AppendInteger(text, year.vertices);
    text += "\r\n";
  } else {
    text += first_year_ ? "\n" : ",\n";
    text += '{';
    AppendYearMembers(text, year);
    text += '}';
  }
  first_year_ = false;
  out_.Spill();
}

void TableWriter::End() {
  if (format_ == TableFormat::kJson) out_.text() += "\n]}\n";
}

}  // namespace sitehull
