#pragma once
// The table of years as CSV (RFC 4180, CR LF line ends) with the header
// year,fires,area,share,rule,vertices; areas and shares are the stored
// floats in their shortest exact text.
#include <memory>

#include "sitehull/sink.hpp"

namespace sitehull {

class CsvWriter final : public YearSink {
 public:
  explicit CsvWriter(Output& out) : out_(out) {}
  void Sites(const SiteSet& sites) override;
  void Year(const YearView& year) override;

 private:
  Output& out_;
};

std::unique_ptr<YearSink> MakeCsvWriter(const SinkContext& context);

}  // namespace sitehull
