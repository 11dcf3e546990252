#pragma once
// The site file that patchsum and hulrep read, written from sites and year
// records: lines ended by CR LF, one site per line ("x y"), the empty line
// that ends the site list, then one record per year, the year and a flag
// per site (1 burned, 0 not), every flag written so none is inherited.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "core/arrays.hpp"
#include "sitehull/files.hpp"
#include "sitehull/sink.hpp"

namespace sitehull {

// More sites than the programs can read: the count and the limit.
struct SiteLimitError {
  std::size_t sites;
  int limit;
};

// The shortest text of `value` that the programs' reader turns into exactly
// `value` again (ParseNumber, then stored as a 32-bit float): 2189836.2,
// -0.5, 1e+10. Zero of either sign is "0", since the reader gives +0.
std::string CoordinateText(float value);

class SiteFileWriter {
 public:
  explicit SiteFileWriter(Output& out) : out_(out) {}
  // The site list and its empty line; SiteLimitError beyond 99 sites.
  void Sites(std::span<const core::Point> sites);
  // One year record: `year` as it is written, and the numbers (from 0) of
  // its burned sites, in ascending order.
  void Year(std::string_view year, std::span<const std::uint32_t> burned);

 private:
  Output& out_;
  std::size_t sites_ = 0;
};

// The import command's output: the site file of the input, whose every
// year record flags the year's sites. Refuses (SinkError) more sites than
// the programs read.
std::unique_ptr<YearSink> MakeSiteFileWriter(const SinkContext& context);

}  // namespace sitehull
