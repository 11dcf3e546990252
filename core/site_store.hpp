#pragma once
// Where the reading of a site list puts its sites: Sites, the sites as read
// (site i in slot i, from 1), and Work beside it, the working copy that the
// hull routines reorder, with room for the hull's sentinel after the last
// site. The store decides how many sites fit; the reading rules are the same
// for every store (sitefile.hpp).
#include <cstddef>
#include <span>
#include <vector>

#include "core/arrays.hpp"

namespace core {

inline constexpr int kMaxSites = 99;  // the programs' Work(N + 1) holds the hull's sentinel

class SiteStore {
 public:
  virtual ~SiteStore() = default;
  // Stores the next site into Sites and Work; error 9 when it does not fit.
  virtual void Add(const Point& site) = 0;
  // The site just added as written: its coordinates as the doubles that
  // their texts read as, before they were stored as SINGLEs. A store that
  // keeps them overrides this.
  virtual void AddWritten(const WrittenPoint&) {}
  // The sites stored.
  virtual std::size_t Count() const = 0;
};

// The programs' store: their 100-slot arrays, filled from slot 1. Site 100
// would leave Work no slot for the sentinel: error 9. The slots after the
// last site keep what they held. With `written` given, each site as written
// goes into its slot there as well.
class FixedSites final : public SiteStore {
 public:
  FixedSites(PointArray& sites, PointArray& work, WrittenArray* written = nullptr)
      : sites_(sites), work_(work), written_(written) {}
  void Add(const Point& site) override;
  void AddWritten(const WrittenPoint& site) override {
    if (written_ != nullptr) (*written_)(static_cast<int>(count_)) = site;
  }
  std::size_t Count() const override { return count_; }

 private:
  PointArray& sites_;
  PointArray& work_;
  WrittenArray* written_;
  std::size_t count_ = 0;
};

// Any number of sites, in memory proportional to them, each also as
// written.
class GrowingSites final : public SiteStore {
 public:
  void Add(const Point& site) override;
  void AddWritten(const WrittenPoint& site) override { written_.push_back(site); }
  std::size_t Count() const override { return sites_.size(); }

  std::span<const Point> Sites() const { return sites_; }
  std::span<const WrittenPoint> Written() const { return written_; }
  // The sites, then one slot more (for the sentinel): as the hull and the
  // selection of a year's sites take it.
  std::span<Point> Work() { return work_; }

 private:
  std::vector<Point> sites_;
  std::vector<WrittenPoint> written_;
  std::vector<Point> work_{Point{}};
};

}  // namespace core
