#pragma once
// The table of years as CSV (RFC 4180, CR LF line ends) with the header
// year,fires,area,share,rule,vertices,exact_area,exact_vertices,
// legacy_hull_differs; areas and shares are the stored floats, exact_area
// the double, each in its shortest exact text. Text cells follow a
// CellPolicy.
#include <memory>

#include "sitehull/sink.hpp"
#include "sitehull/text.hpp"

namespace sitehull {

class CsvWriter final : public YearSink {
 public:
  CsvWriter(Output& out, CellPolicy policy) : out_(out), policy_(policy) {}
  void Sites(const SiteSet& sites) override;
  void Year(const YearView& year) override;

 private:
  Output& out_;
  CellPolicy policy_;
};

// The table's CSV writer; its option --raw-cells writes the cells raw.
std::unique_ptr<YearSink> MakeCsvWriter(const SinkContext& context);

}  // namespace sitehull
