#pragma once
// The table of years as CSV (RFC 4180, CR LF line ends) with the header
// year,fires,area_acres,share_fraction,rule,vertices,exact_area,
// exact_vertices,legacy_hull_differs (area_ha and share_percent under
// HULREP's rules); areas and shares are the stored floats, exact_area the
// double, each in its shortest exact text. Text cells follow a CellPolicy.
#include <memory>

#include "sitehull/sink.hpp"
#include "sitehull/text.hpp"

namespace sitehull {

class CsvWriter final : public YearSink {
 public:
  CsvWriter(Output& out, const Rules& rules, CellPolicy policy) : out_(out), rules_(rules), policy_(policy) {}
  void Sites(const SiteSet& sites) override;
  void Year(const YearView& year) override;

 private:
  Output& out_;
  const Rules& rules_;
  CellPolicy policy_;
};

// The table's CSV writer; its option --raw-cells writes the cells raw.
std::unique_ptr<YearSink> MakeCsvWriter(const SinkContext& context);

}  // namespace sitehull
