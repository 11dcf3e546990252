#pragma once
// The wrap's candidates outside its interior box, in the order of their
// slots in the work array, kept in step with the exchanges: what a pass
// examines when the box's points are out of its reach.
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/arrays.hpp"

namespace core {

class KeptCandidates {
 public:
  // Slots 0 to n of `work` (the sentinel last) whose `boxed` flag is 0;
  // the flags follow the exchanges from then on. `points` and `slots` are
  // the entries' storage, n + 1 each.
  KeptCandidates(std::span<const Point> work, std::size_t n, std::span<std::uint8_t> boxed, std::span<Point> points,
                 std::span<std::uint32_t> slots);

  // After the exchange of work[m] and work[k] (k >= m) that opens pass m:
  // the point taken now stands in slot m and is no candidate any more; the
  // one it displaced, `moved`, stands in slot k. Entries for slots below m
  // are never kept.
  void Exchanged(std::size_t m, std::size_t k, Point moved);

  // The kept candidates, slots ascending.
  const Point* points() const { return points_.data() + first_; }
  std::size_t size() const { return end_ - first_; }
  std::size_t slot(std::size_t i) const { return slots_[first_ + i]; }

 private:
  // The position of the entry for slot s, or of the first one above it.
  std::size_t Find(std::size_t s) const;

  std::span<std::uint8_t> boxed_;
  std::span<Point> points_;
  std::span<std::uint32_t> slots_;
  std::size_t first_ = 0, end_ = 0;
};

}  // namespace core
