#pragma once
// The table of years as CSV (RFC 4180, CR LF line ends) with the header
// year,fires,area_acres,share_fraction,rule,vertices (area_ha and
// share_percent under HULREP's rules); areas and shares are the stored
// floats in their shortest exact text.
#include <memory>

#include "sitehull/sink.hpp"

namespace sitehull {

class CsvWriter final : public YearSink {
 public:
  CsvWriter(Output& out, const Rules& rules) : out_(out), rules_(rules) {}
  void Sites(const SiteSet& sites) override;
  void Year(const YearView& year) override;

 private:
  Output& out_;
  const Rules& rules_;
};

std::unique_ptr<YearSink> MakeCsvWriter(const SinkContext& context);

}  // namespace sitehull
