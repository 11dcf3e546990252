#pragma once
// Where the sites and the year records come from: a site file today, a
// point layer as well. A source gives the site list once, then the year
// records in their order, each with its label, its place in the input and
// its flagged sites in site order. Any number of sites: the views are
// spans, valid until the next call.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <sys/types.h>

#include "core/arrays.hpp"
#include "sitehull/plane.hpp"

namespace sitehull {

using core::INTEGER;
using core::Point;
using core::SINGLE;
using core::WrittenPoint;

// An input that cannot be evaluated: where and why. `line` is the record's
// place in the input (for a site file its line, counted as the site-file
// rules end lines, from 1).
struct SiteFileError {
  std::uint64_t line;
  std::string message;
};

// One year record as the input gives it.
struct YearRecord {
  std::uint64_t line = 0;          // its place in the input
  std::string_view label;          // field 1, the year as written
  std::span<const Point> flagged;  // its flagged sites, in site order
  // The same sites as indices into the site list (from 0).
  std::span<const std::uint32_t> flagged_sites;
};

class SiteSource {
 public:
  virtual ~SiteSource() = default;
  // The site list (site i is Sites()[i - 1]), read on the first call.
  // Throws SiteFileError.
  virtual std::span<const Point> Sites() = 0;
  // The sites as written, in the order of Sites(), once Sites() has been
  // called.
  virtual std::span<const WrittenPoint> SitesAsWritten() = 0;
  // The input's bytes for the checks of a site file's text (its line ends,
  // separators, fields), or -1 for a source that is no site file: a
  // descriptor the source keeps open, read with pread from `start`.
  virtual int TextDescriptor(off_t& start) const {
    start = 0;
    return -1;
  }
  // The next year record into `record`; false when none is left. Throws
  // SiteFileError.
  virtual bool NextYear(YearRecord& record) = 0;
  // The plane the input's coordinates were projected into, when it has a
  // coordinate system of its own; null for coordinates that are taken as
  // they stand, in the plane that --crs and --unit name (a site file).
  virtual const Plane* OwnPlane() const { return nullptr; }
  // The place of the site list in the input, for a message: line 1 of a
  // site file; 0 for an input without lines.
  virtual std::uint64_t SiteListPlace() const { return 1; }
};

}  // namespace sitehull
