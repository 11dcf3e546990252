#pragma once
// The site file as a source, read with the programs' own reader: every
// line as they end it, field splitting, short records inheriting flags.
#include <memory>
#include <string>
#include <vector>

#include "core/sitefile.hpp"
#include "sitehull/files.hpp"
#include "sitehull/source.hpp"

namespace sitehull {

class SiteFileSource final : public SiteSource {
 public:
  // Reads the site file open on input channel `channel`, which it closes
  // at the end; `file_name` ("-" for standard input) goes into the hint for
  // a file with the wrong line ends.
  SiteFileSource(int channel, std::string file_name, InputBytes bytes = {});
  ~SiteFileSource() override;
  SiteFileSource(const SiteFileSource&) = delete;
  SiteFileSource& operator=(const SiteFileSource&) = delete;

  // Refuses what the programs could not report: an empty file, no end to
  // the site list, a number beyond the float range, lines ended by a line
  // feed alone. Any number of sites, each record's every flag: the 99 sites
  // and 100 fields are the programs' limits, not the file's.
  std::span<const Point> Sites() override;
  std::span<const WrittenPoint> SitesAsWritten() override { return store_.Written(); }
  int TextDescriptor(off_t& start) const override {
    start = bytes_.start;
    return bytes_.fd;
  }
  bool NextYear(YearRecord& record) override;

 private:
  int channel_;
  std::string file_name_;
  InputBytes bytes_;
  core::Fields fields_{core::kUnboundedFields};
  core::SiteReader reader_;
  core::GrowingSites store_;
  std::string line_;  // the line read last
  bool sites_read_ = false;
  std::vector<std::uint32_t> flagged_sites_;
};

// Opens the site file `name` (see OpenSiteFile) as a source. Throws FileError.
std::unique_ptr<SiteSource> OpenSiteFileSource(const std::string& name, bool copy_stream = false);

}  // namespace sitehull
