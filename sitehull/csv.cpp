/*
 * Appends the year table to the output's shared text: Sites writes the header, so it must run
 * before Year adds rows, and YearColumns and YearValues must agree in order and count.
 */
#include "sitehull/csv.hpp"

#include "sitehull/files.hpp"
#include "sitehull/floattext.hpp"
#include "sitehull/text.hpp"
#include "sitehull/year_columns.hpp"

namespace sitehull {
namespace {

struct CsvValue : NonTextValue {
  CellPolicy policy;
  using NonTextValue::operator();
  void operator()(std::string_view field) const { AppendCsvField(text, field, policy); }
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
    std::visit(CsvValue{{text, ""}, policy_}, values[i]);
  }
  text += "\r\n";
  out_.Spill();
}

std::unique_ptr<YearSink> MakeCsvWriter(const SinkContext& context) {
  // The flag's presence decides, not its value.
  const bool raw = context.options.Find("--raw-cells").has_value();
  return std::make_unique<CsvWriter>(context.out, context.rules, raw ? CellPolicy::kRaw : CellPolicy::kSafe);
}

}  // namespace sitehull
