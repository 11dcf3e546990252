#pragma once
// The checks of an input beside its evaluation, passed on to the output
// unchanged: the checks of a site file's text, line by line as the years
// arrive, and those of the evaluated values: sites that repeat one
// another, years whose legacy hull is another outline than the true one
// (a vertex lost to a tie), and coordinates so large for the 32-bit stored
// values that legacy areas are off the exact ones by more than 0.1 % (with
// the false origin that would keep them exact).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sitehull/findings.hpp"
#include "sitehull/sink.hpp"
#include "sitehull/text_checks.hpp"

namespace sitehull {

// `sitehull check`'s output: the findings alone, one line each.
class FindingListSink final : public YearSink {
 public:
  FindingListSink(Output& out, std::string file) : findings_(out, std::move(file)) {}
  Findings* OwnFindings() override { return &findings_; }
  void Sites(const SiteSet&) override {}
  void Year(const YearView&) override {}

 private:
  FindingList findings_;
};

std::unique_ptr<YearSink> MakeFindingListSink(const SinkContext& context);

class CheckingSink final : public YearSink {
 public:
  // `text` may be null (an input that is no site file).
  CheckingSink(YearSink& output, Findings& findings, const Rules& rules, std::unique_ptr<TextChecks> text);

  void Sites(const SiteSet& sites) override;
  void Year(const YearView& year) override;
  void End() override;
  // The checks of the text to its end, for an input whose evaluation
  // stopped at a fault.
  void Abandon();

 private:
  void AddPrecisionFinding();

  YearSink& output_;
  Findings& findings_;
  const Rules& rules_;
  std::unique_ptr<TextChecks> text_;
  // The corner and the extent of the sites as written, for a false origin.
  double low_x_ = 0, low_y_ = 0, extent_ = 0, largest_ = 0;
  // The years whose legacy area is more than 0.1 % off, and the worst.
  std::uint64_t off_years_ = 0;
  double worst_ = 0;
  std::uint64_t worst_line_ = 0;
  std::string worst_year_;
};

}  // namespace sitehull
