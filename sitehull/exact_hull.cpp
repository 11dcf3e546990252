#include "sitehull/exact_hull.hpp"

#include <algorithm>

#include "sitehull/orientation.hpp"

namespace sitehull {

void TrueHull::SetSites(std::span<const WrittenPoint> sites) {
  sites_.assign(sites.begin(), sites.end());
  sorted_.resize(sites_.size());
  for (std::size_t i = 0; i < sorted_.size(); ++i) sorted_[i] = i;
  std::sort(sorted_.begin(), sorted_.end(), [this](std::size_t a, std::size_t b) {
    return sites_[a].x != sites_[b].x ? sites_[a].x < sites_[b].x : sites_[a].y < sites_[b].y;
  });
  at_.clear();
  filter_ = true;
  for (std::size_t i : sorted_) {
    at_.push_back(sites_[i]);
    filter_ = filter_ && InOrientationFilterRange(sites_[i].x) && InOrientationFilterRange(sites_[i].y);
  }
  const std::size_t n = sites_.size();
  memo_.assign(n <= kMostMemoSites ? n * (n - 1) * (n - 2) / 6 + 1 : 0, 0);
  // Each place's first place at the same point (the sort puts repeats
  // together), and each site's place.
  first_at_point_.resize(n);
  place_of_.resize(n);
  repeats_ = false;
  for (std::size_t at = 0; at < n; ++at) {
    const bool repeat = at > 0 && at_[at] == at_[at - 1];
    first_at_point_[at] = repeat ? first_at_point_[at - 1] : at;
    repeats_ = repeats_ || repeat;
    place_of_[sorted_[at]] = at;
  }
  chosen_mark_.assign(n, 0);
  point_mark_.assign(n, 0);
  build_ = 0;
  area_.SetSites(sites_);
}

void TrueHull::BuildOf(std::span<const std::uint32_t> chosen) {
  if (++build_ == 0) {  // the marks' counter went round: clear them once
    std::fill(chosen_mark_.begin(), chosen_mark_.end(), 0);
    std::fill(point_mark_.begin(), point_mark_.end(), 0);
    build_ = 1;
  }
  for (std::uint32_t i : chosen) chosen_mark_[place_of_[i]] = build_;
  Chain();
}

void TrueHull::Build(std::span<const WrittenPoint> points) {
  SetSites(points);
  std::fill(chosen_mark_.begin(), chosen_mark_.end(), build_ = 1);
  Chain();
}

inline int TrueHull::Orientation(std::size_t a, std::size_t b, std::size_t c) {
  if (filter_) {
    const int sign = FilteredOrientation(at_[a], at_[b], at_[c]);
    if (sign != kUndecided) return sign;
  }
  return ExactlyAt(a, b, c);
}

int TrueHull::ExactlyAt(std::size_t a, std::size_t b, std::size_t c) {
  if (memo_.empty()) return ExactOrientation(at_[a], at_[b], at_[c]);
  std::uint8_t& known = memo_[c * (c - 1) * (c - 2) / 6 + b * (b - 1) / 2 + a];
  if (known == 0) known = static_cast<std::uint8_t>(2 + ExactOrientation(at_[a], at_[b], at_[c]));
  return known - 2;
}

void TrueHull::Chain() {
  // Step 1: the chosen places in the sorted order, each point once: every
  // place is written to the next slot and kept only when chosen (about half
  // of them are: a branch would guess wrong half the time) and, where sites
  // repeat one another, when its point has not been taken yet.
  chosen_.resize(sorted_.size() + 1);
  std::size_t kept = 0;
  if (!repeats_) {
    for (std::size_t at = 0; at < sorted_.size(); ++at) {
      chosen_[kept] = at;
      kept += static_cast<std::size_t>(chosen_mark_[at] == build_);
    }
  } else {
    for (std::size_t at = 0; at < sorted_.size(); ++at) {
      std::uint32_t& point = point_mark_[first_at_point_[at]];
      const bool take = chosen_mark_[at] == build_ && point != build_;
      if (take) point = build_;
      chosen_[kept] = at;
      kept += static_cast<std::size_t>(take);
    }
  }
  const std::span<const std::size_t> places(chosen_.data(), kept);
  // Step 2: the places each chain needs to see (all of them where the
  // doubles cannot be trusted).
  std::span<const std::size_t> lower = places, upper = places;
  if (filter_ && places.size() >= 3) {
    Split(places);
    lower = std::span<const std::size_t>(lower_).first(lower_size_);
    upper = std::span<const std::size_t>(upper_).first(upper_size_);
  }
  // Step 3: the lower chain left to right, then the upper one back: a
  // vertex is kept only where the chain turns left. Orientation takes its
  // places in ascending order, so the upper chain's turn is the reversed
  // triple's. Both chains run from the first place to the last.
  chain_.resize(lower.size() + upper.size());
  std::size_t* const chain = chain_.data();
  std::size_t size = 0;
  if (places.size() <= 1) {
    for (std::size_t at : places) chain[size++] = at;
  } else {
    for (std::size_t at : lower) {
      while (size >= 2 && Orientation(chain[size - 2], chain[size - 1], at) <= 0) --size;
      chain[size++] = at;
    }
    const std::size_t base = size;
    for (std::size_t i = upper.size() - 1; i-- > 0;) {
      while (size > base && Orientation(upper[i], chain[size - 1], chain[size - 2]) >= 0) --size;
      chain[size++] = upper[i];
    }
    --size;  // the first vertex, reached again
  }
  // Step 4: the sites, counterclockwise from the lowest vertex (the
  // leftmost of several).
  vertices_.clear();
  for (std::size_t i = 0; i < size; ++i) vertices_.push_back(sorted_[chain[i]]);
  const auto lowest = std::min_element(vertices_.begin(), vertices_.end(), [this](std::size_t a, std::size_t b) {
    return sites_[a].y != sites_[b].y ? sites_[a].y < sites_[b].y : sites_[a].x < sites_[b].x;
  });
  std::rotate(vertices_.begin(), lowest, vertices_.end());
}

void TrueHull::Split(std::span<const std::size_t> places) {
  // The first and last places are the leftmost and rightmost sites, ends
  // of both chains; the lowest and highest sites lie on the lower and the
  // upper chain.
  const std::size_t first = places.front(), last = places.back();
  std::size_t bottom = first, top = first;
  double bottom_y = at_[first].y, top_y = bottom_y;
  for (std::size_t at : places) {
    const double y = at_[at].y;
    bottom = y < bottom_y ? at : bottom;
    bottom_y = std::min(y, bottom_y);
    top = y > top_y ? at : top;
    top_y = std::max(y, top_y);
  }
  const WrittenPoint &left = at_[first], &right = at_[last], &low = at_[bottom], &high = at_[top];
  // A site strictly below the line from the leftmost site to the rightmost
  // can only be on the lower chain, one strictly above only on the upper;
  // one on the line is on neither, and one the doubles cannot place goes to
  // both. Only signs the doubles decide are used here, so none needs
  // deciding exactly.
  //
  // A site p is left out, too, when it lies in the triangle of the line's
  // ends and the lowest site (below the line; above it the highest, and the
  // same holds turned half round), and is none of its corners: no extreme
  // point then. Say l, b, r are the leftmost, lowest and rightmost sites,
  // and p is strictly below the line: T(r, l, p) > 0, with T the
  // orientation determinant. When p.x <= b.x, T(b, r, p) =
  // (r.x - b.x)(p.y - b.y) - (r.y - b.y)(p.x - b.x) >= 0 since b is the
  // lowest and r the rightmost, and when p.x >= b.x, T(l, b, p) >= 0 alike,
  // so one more test of the other edge is enough: T(l, b, p) > 0 or
  // T(b, r, p) > 0. The three values then add up to T(l, b, r) > 0, and p
  // is their weighted mean of l, b and r (each weight a value over the sum,
  // two of them positive): a point strictly between distinct sites.
  //
  // The edge to test is looked up rather than branched to: which one it is
  // changes from site to site at random.
  const FilterEdge line = EdgeOf(left, right);
  const FilterEdge edges[4] = {EdgeOf(high, left), EdgeOf(right, high), EdgeOf(low, right), EdgeOf(left, low)};
  lower_.resize(places.size());
  upper_.resize(places.size());
  lower_[0] = upper_[0] = first;
  std::size_t below = 1, above = 1;
  for (std::size_t i = 1; i + 1 < places.size(); ++i) {
    const std::size_t at = places[i];
    const WrittenPoint& p = at_[at];
    const int side = FilteredOrientation(line, p);
    const bool under = side < 0;
    const bool near_start = (under & (p.x <= low.x)) | (!under & (p.x >= high.x));
    const bool inside = ((side == -1) | (side == 1)) & (FilteredOrientation(edges[2 * under + near_start], p) == 1);
    lower_[below] = at;
    below += static_cast<std::size_t>(((side == -1) | (side == kUndecided)) & !inside);
    upper_[above] = at;
    above += static_cast<std::size_t>(((side == 1) | (side == kUndecided)) & !inside);
  }
  lower_[below++] = upper_[above++] = last;
  lower_size_ = below;
  upper_size_ = above;
}

double TrueHull::Area(UnitRatio ratio) { return area_.Of(vertices_, ratio); }

}  // namespace sitehull
