#pragma once
// Triangles of sites that show, for a year's chosen sites, most of those
// that cannot be a vertex of their hull before any hull is built: a site
// strictly inside a triangle whose three corners are all chosen is no
// extreme point of the chosen sites. The triangles are chosen once for a
// set of sites, and each site keeps as bits the set of those that contain
// it and of those it is a corner of, so a year costs two masks per site.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/arrays.hpp"

namespace sitehull {

using core::WrittenPoint;

class WitnessTriangles {
 public:
  static constexpr std::size_t kTriangles = 128;

  // Chooses the triangles among `points`, each of whose coordinates must
  // be in InOrientationFilterRange; none where there are too many points
  // for the choosing to pay.
  void Choose(std::span<const WrittenPoint> points);
  // No triangles: nothing is shown inside.
  void Clear();

  // Takes the triangles whose corners are all chosen (`chosen(i)` for the
  // point at index i).
  template <class Chosen>
  void Select(Chosen chosen) {
    // Every triangle but those with a corner left out.
    available_ = all_;
    for (std::size_t i = 0; i < corner_of_.size(); ++i) {
      const std::uint64_t out = -static_cast<std::uint64_t>(!chosen(i));
      available_[0] &= ~(corner_of_[i][0] & out);
      available_[1] &= ~(corner_of_[i][1] & out);
    }
  }
  // Whether the point at index i is strictly inside a selected triangle.
  bool Inside(std::size_t i) const {
    return !inside_.empty() && ((inside_[i][0] & available_[0]) | (inside_[i][1] & available_[1])) != 0;
  }

 private:
  using Triangles = std::array<std::uint64_t, 2>;  // a set of them, as bits
  std::vector<Triangles> inside_;     // by point: those it is strictly inside
  std::vector<Triangles> corner_of_;  // by point: those it is a corner of
  Triangles all_{}, available_{};
};

}  // namespace sitehull
