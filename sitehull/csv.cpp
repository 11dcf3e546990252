#include "sitehull/csv.hpp"

#include "sitehull/files.hpp"
#include "sitehull/floattext.hpp"
#include "sitehull/text.hpp"
#include "sitehull/year_columns.hpp"

namespace sitehull {
namespace {

struct CsvValue {
  std::string& text;
  void operator()(std::string_view field) const { AppendCsvField(text, field); }
  void operator()(long long number) const { AppendInteger(text, number); }
  void operator()(float number) const { AppendFloat(text, number); }
};

}  // namespace

void CsvWriter::Sites(const SiteSet&) {
  std::string& text = out_.text();
  const auto names = YearColumns(rules_);
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += ',';
    text += names[i];
  }
  text += "\r\n";
}

void CsvWriter::Year(const YearView& year) {
  std::string& text = out_.text();
  const auto values = YearValues(year);
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) text += ',';
    std::visit(CsvValue{text}, values[i]);
  }
  text += "\r\n";
  out_.Spill();
}

std::unique_ptr<YearSink> MakeCsvWriter(const SinkContext& context) {
  return std::make_unique<CsvWriter>(context.out, context.rules);
}

}  // namespace sitehull
