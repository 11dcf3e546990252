#include "sitehull/witness_triangles.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <queue>
#include <random>
#include <utility>

#include "sitehull/orientation.hpp"

namespace sitehull {
namespace {

// Triangles drawn to choose from, and the most points they are drawn for:
// each drawing tests every point, once per set of sites.
constexpr std::size_t kCandidates = 1024;
constexpr std::size_t kMostPoints = 4096;

struct Candidate {
  std::array<std::uint32_t, 3> corners;
  std::vector<std::uint32_t> inside;
};

// The points strictly inside the triangle a, b, c: strictly on the side of
// each edge that the triangle turns to, by signs the doubles decide (a
// point they cannot place is left out, which only loses a witness).
std::vector<std::uint32_t> StrictlyInside(std::span<const WrittenPoint> points, const std::array<std::uint32_t, 3>& c) {
  std::vector<std::uint32_t> inside;
  const int turn = FilteredOrientation(points[c[0]], points[c[1]], points[c[2]]);
  if (turn != 1 && turn != -1) return inside;
  const FilterEdge edges[3] = {EdgeOf(points[c[0]], points[c[1]]), EdgeOf(points[c[1]], points[c[2]]),
                               EdgeOf(points[c[2]], points[c[0]])};
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (FilteredOrientation(edges[0], points[i]) == turn && FilteredOrientation(edges[1], points[i]) == turn &&
        FilteredOrientation(edges[2], points[i]) == turn) {
      inside.push_back(static_cast<std::uint32_t>(i));
    }
  }
  return inside;
}

}  // namespace

void WitnessTriangles::Clear() {
  points_ = 0;
  corner_of_.clear();
  inside_.clear();
  all_ = {0, 0};
}

void WitnessTriangles::Inside(const PointBits& chosen, PointBits& inside) const {
  std::fill(inside.begin(), inside.end(), 0);
  if (inside_.empty()) return;
  // Every triangle but those with a corner left out.
  Triangles available = all_;
  for (std::size_t w = 0; w < chosen.size(); ++w) {
    const std::size_t valid = std::min<std::size_t>(points_ - 64 * w, 64);
    std::uint64_t out = ~chosen[w] & (valid == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << valid) - 1);
    for (; out != 0; out &= out - 1) {
      const Triangles& corner = corner_of_[64 * w + static_cast<std::size_t>(std::countr_zero(out))];
      available[0] &= ~corner[0];
      available[1] &= ~corner[1];
    }
  }
  for (std::size_t k = 0; k < available.size(); ++k) {
    for (std::uint64_t t = available[k]; t != 0; t &= t - 1) {
      const PointBits& held = inside_[64 * k + static_cast<std::size_t>(std::countr_zero(t))];
      for (std::size_t w = 0; w < inside.size(); ++w) inside[w] |= held[w];
    }
  }
}

void WitnessTriangles::Choose(std::span<const WrittenPoint> points) {
  Clear();
  const std::size_t n = points.size();
  if (n < 4 || n > kMostPoints) return;
  // Step 1: candidates drawn at random (from a fixed seed: the same sites
  // give the same triangles), each with the points it holds.
  std::mt19937 random(21);
  std::uniform_int_distribution<std::uint32_t> pick(0, static_cast<std::uint32_t>(n - 1));
  std::vector<Candidate> candidates;
  for (std::size_t k = 0; k < kCandidates; ++k) {
    const std::array<std::uint32_t, 3> corners{pick(random), pick(random), pick(random)};
    if (corners[0] == corners[1] || corners[1] == corners[2] || corners[0] == corners[2]) continue;
    std::vector<std::uint32_t> inside = StrictlyInside(points, corners);
    if (!inside.empty()) candidates.push_back({corners, std::move(inside)});
  }
  // Step 2: the triangles one at a time, each the one that most lowers the
  // chance, summed over the points, that no taken triangle holding a point
  // has all its corners chosen (about half of the sites being chosen, each
  // triangle is whole with a chance of 1/8). A triangle's gain only falls
  // as others are taken, so a gain computed before is an upper bound and
  // is computed again only when it comes to the top.
  std::vector<double> unwitnessed(n, 1.0);  // each point's chance, so far
  const auto gain = [&](const Candidate& c) {
    double sum = 0;
    for (std::uint32_t i : c.inside) sum += unwitnessed[i];
    return sum / 8;
  };
  std::priority_queue<std::pair<double, std::size_t>> best;
  for (std::size_t j = 0; j < candidates.size(); ++j) best.emplace(gain(candidates[j]), j);
  points_ = n;
  corner_of_.assign(n, {0, 0});
  for (std::size_t t = 0; t < kTriangles && !best.empty();) {
    const std::size_t j = best.top().second;
    best.pop();
    const double now = gain(candidates[j]);
    if (!best.empty() && now < best.top().first) {
      best.emplace(now, j);
      continue;
    }
    const std::uint64_t bit = std::uint64_t{1} << (t % 64);
    all_[t / 64] |= bit;
    for (std::uint32_t i : candidates[j].corners) corner_of_[i][t / 64] |= bit;
    PointBits& held = inside_.emplace_back((n + 63) / 64, 0);
    for (std::uint32_t i : candidates[j].inside) {
      held[i / 64] |= std::uint64_t{1} << (i % 64);
      unwitnessed[i] *= 7.0 / 8;
    }
    ++t;
  }
}

}  // namespace sitehull
