/*
 * Both stores append each site to Sites and Work alike, leaving Work a slot for the sentinel.
 */
#include "core/site_store.hpp"

namespace core {

void FixedSites::Add(const Point& site) {
  if (count_ + 1 > static_cast<std::size_t>(kMaxSites)) {
    textio::RunError(textio::err::kSubscriptOutOfRange);
  }
  ++count_;
  sites_(static_cast<int>(count_)) = site;
  work_(static_cast<int>(count_)) = site;
}

void GrowingSites::Add(const Point& site) {
  sites_.push_back(site);
  // Fills the spare last slot; the next line adds a new one.
  work_.back() = site;
  work_.emplace_back();
}

}  // namespace core
