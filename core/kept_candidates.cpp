#include "core/kept_candidates.hpp"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace core {

KeptCandidates::KeptCandidates(std::span<const Point> work, std::size_t n, std::span<std::uint8_t> boxed,
                               std::span<Point> points, std::span<std::uint32_t> slots)
    : boxed_(boxed), points_(points), slots_(slots) {
  for (std::size_t s = 0; s <= n; ++s) {
    points_[end_] = work[s];
    slots_[end_] = static_cast<std::uint32_t>(s);
    end_ += boxed_[s] == 0 ? 1 : 0;
  }
}

std::size_t KeptCandidates::Find(std::size_t s) const {
  // A count rather than a search: a few dozen entries, no branch to miss.
  std::size_t below = 0;
  for (std::size_t i = first_; i < end_; ++i) below += slots_[i] < s ? 1 : 0;
  return first_ + below;
}

void KeptCandidates::Exchanged(std::size_t m, std::size_t k, Point moved) {
  const bool taken_kept = boxed_[k] == 0, moved_kept = boxed_[m] == 0;
  std::swap(boxed_[m], boxed_[k]);
  Point* const points = points_.data();
  std::uint32_t* const slots = slots_.data();
  // Every entry has a slot of m or above, so an entry for slot m is the
  // first one.
  if (k == m) {
    first_ += taken_kept ? 1 : 0;
    return;
  }
  if (taken_kept) {
    const std::size_t at = Find(k);
    if (!moved_kept) {
      // The taken point's entry goes: those before it move up by one.
      std::move_backward(points + first_, points + at, points + at + 1);
      std::move_backward(slots + first_, slots + at, slots + at + 1);
      ++first_;
      return;
    }
    // The displaced point takes over the taken one's entry; its own, the
    // first, goes.
    points[at] = moved;
    ++first_;
    return;
  }
  if (moved_kept) {
    // The displaced point's entry, the first, moves from slot m to slot k:
    // those between move down by one.
    const std::size_t at = Find(k);
    std::move(points + first_ + 1, points + at, points + first_);
    std::move(slots + first_ + 1, slots + at, slots + first_);
    points[at - 1] = moved;
    slots[at - 1] = static_cast<std::uint32_t>(k);
  }
}

}  // namespace core
