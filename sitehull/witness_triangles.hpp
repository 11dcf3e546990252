#pragma once
// Triangles of sites that show, for a year's chosen sites, most of those
// that cannot be a vertex of their hull before any hull is built: a site
// strictly inside a triangle whose three corners are all chosen is no
// extreme point of the chosen sites. The triangles are chosen once for a
// set of sites, and each site keeps as bits the set of those that contain
// it and of those it is a corner of: a year costs a mask per site left out
// and a set of sites per triangle whose corners are all chosen.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/arrays.hpp"

namespace sitehull {

using core::WrittenPoint;

// Sets of points as bits, 64 to a word: point i is bit i % 64 of word
// i / 64.
using PointBits = std::vector<std::uint64_t>;

class WitnessTriangles {
 public:
  static constexpr std::size_t kTriangles = 128;

  // Chooses the triangles among `points`, each of whose coordinates must
  // be in InOrientationFilterRange; none where there are too many points
  // for the choosing to pay.
  void Choose(std::span<const WrittenPoint> points);
  // No triangles: nothing is shown inside.
  void Clear();

  // The points strictly inside a triangle whose corners are all in
  // `chosen`, into `inside` (both of as many words as the points take).
  void Inside(const PointBits& chosen, PointBits& inside) const;

 private:
  using Triangles = std::array<std::uint64_t, 2>;  // a set of them, as bits
  std::size_t points_ = 0;
  std::vector<Triangles> corner_of_;  // by point: the triangles it is a corner of
  std::vector<PointBits> inside_;     // by triangle: the points strictly inside it
  Triangles all_{};
};

}  // namespace sitehull
