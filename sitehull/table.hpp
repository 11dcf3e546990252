#pragma once
// The table of years: CSV (RFC 4180, CR LF line ends) with the header
// year,fires,area,share,rule,vertices, or JSON with the total, the rules and
// units and one object per year. Areas and shares are the stored floats in
// their shortest exact text.
#include "sitehull/evaluate.hpp"
#include "sitehull/files.hpp"

namespace sitehull {

// A year's values as JSON members, without braces: "year": "1990",
// "fires": 4, "area": 163.56749, "share": 1, "rule": "hull", "vertices": 4.
void AppendYearMembers(std::string& text, const YearView& year);

enum class TableFormat { kCsv, kJson };

class TableWriter final : public YearSink {
 public:
  TableWriter(Output& out, const Rules& rules, TableFormat format)
      : out_(out), rules_(rules), format_(format) {}
  void Sites(const SiteSet& sites) override;
  void Year(const YearView& year) override;
  void End() override;

 private:
  Output& out_;
  const Rules& rules_;
  TableFormat format_;
  bool first_year_ = true;
};

}  // namespace sitehull
