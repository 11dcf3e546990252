#pragma once
// A source's year records from a range of years alone (--years with a site
// file): a record is kept when its year field begins with a number in the
// range. The other records are still read, so flags that later records
// inherit stay as the programs read them.
#include <memory>

#include "sitehull/source.hpp"
#include "sitehull/yearrange.hpp"

namespace sitehull {

class YearFilterSource final : public SiteSource {
 public:
  YearFilterSource(std::unique_ptr<SiteSource> source, YearRange years)
      : source_(std::move(source)), years_(years) {}
  std::span<const Point> Sites() override { return source_->Sites(); }
  std::span<const WrittenPoint> SitesAsWritten() override { return source_->SitesAsWritten(); }
  int TextDescriptor(off_t& start) const override { return source_->TextDescriptor(start); }
  bool NextYear(YearRecord& record) override {
    while (source_->NextYear(record)) {
      if (years_.Holds(record.label)) return true;
    }
    return false;
  }
  const Plane* OwnPlane() const override { return source_->OwnPlane(); }
  std::uint64_t SiteListPlace() const override { return source_->SiteListPlace(); }

 private:
  std::unique_ptr<SiteSource> source_;
  YearRange years_;
};

}  // namespace sitehull
