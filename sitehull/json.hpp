#pragma once
// The table of years as JSON: the total, the rules and units, and one
// object per year with the columns of the CSV. Areas and shares are the
// stored floats in their shortest exact text.
#include <memory>

#include "sitehull/sink.hpp"

namespace sitehull {

class JsonWriter final : public YearSink {
 public:
  JsonWriter(Output& out, const Rules& rules) : out_(out), rules_(rules) {}
  void Sites(const SiteSet& sites) override;
  void Year(const YearView& year) override;
  void End() override;

 private:
  Output& out_;
  const Rules& rules_;
  bool first_year_ = true;
};

std::unique_ptr<YearSink> MakeJsonWriter(const SinkContext& context);

}  // namespace sitehull
