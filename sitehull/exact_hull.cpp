#include "sitehull/exact_hull.hpp"

#include <algorithm>
#include <bit>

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
  place_of_.resize(n);
  for (std::size_t at = 0; at < n; ++at) place_of_[sorted_[at]] = at;
  chosen_bits_.assign((n + 63) / 64, 0);
  inside_bits_.assign(chosen_bits_.size(), 0);
  area_.SetSites(sites_);
  witnesses_.Clear();
  witnesses_chosen_ = false;
}

void TrueHull::BuildOf(std::span<const std::uint32_t> chosen) {
  std::fill(chosen_bits_.begin(), chosen_bits_.end(), 0);
  for (std::uint32_t i : chosen) {
    const std::size_t at = place_of_[i];
    chosen_bits_[at / 64] |= std::uint64_t{1} << (at % 64);
  }
  // The witnesses pay for themselves over the years of a run, not for the
  // hull of one set alone (Build).
  if (!witnesses_chosen_ && filter_) witnesses_.Choose(at_);
  witnesses_chosen_ = true;
  witnesses_.Inside(chosen_bits_, inside_bits_);
  for (std::size_t w = 0; w < chosen_bits_.size(); ++w) chosen_bits_[w] &= ~inside_bits_[w];
  Chain();
}

void TrueHull::Build(std::span<const WrittenPoint> points) {
  SetSites(points);
  for (std::size_t at = 0; at < at_.size(); ++at) chosen_bits_[at / 64] |= std::uint64_t{1} << (at % 64);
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
  // Step 1: the chosen places that no witness shows inside, in the sorted
  // order, each point once: the sort puts the places of one point next to
  // each other.
  chosen_.resize(at_.size());
  std::size_t kept = 0;
  for (std::size_t w = 0; w < chosen_bits_.size(); ++w) {
    for (std::uint64_t bits = chosen_bits_[w]; bits != 0; bits &= bits - 1) {
      const std::size_t at = 64 * w + static_cast<std::size_t>(std::countr_zero(bits));
      const bool repeat = kept > 0 && at_[at] == at_[chosen_[kept - 1]];
      chosen_[kept] = at;
      kept += static_cast<std::size_t>(!repeat);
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
  // of both chains. A site strictly below the line from one to the other
  // can only be on the lower chain, one strictly above only on the upper;
  // one on the line is on neither, and one the doubles cannot place goes to
  // both. Only signs the doubles decide are used here, so none needs
  // deciding exactly.
  const std::size_t first = places.front(), last = places.back();
  const FilterEdge line = EdgeOf(at_[first], at_[last]);
  lower_.resize(places.size());
  upper_.resize(places.size());
  lower_[0] = upper_[0] = first;
  std::size_t below = 1, above = 1;
  for (std::size_t i = 1; i + 1 < places.size(); ++i) {
    const std::size_t at = places[i];
    const int side = FilteredOrientation(line, at_[at]);
    lower_[below] = at;
    below += static_cast<std::size_t>((side == -1) | (side == kUndecided));
    upper_[above] = at;
    above += static_cast<std::size_t>((side == 1) | (side == kUndecided));
  }
  lower_[below++] = upper_[above++] = last;
  lower_size_ = below;
  upper_size_ = above;
}

double TrueHull::Area(UnitRatio ratio) { return area_.Of(vertices_, ratio); }

}  // namespace sitehull
