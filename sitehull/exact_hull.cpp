#include "sitehull/exact_hull.hpp"

#include <gmpxx.h>
#include <mpfr.h>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <iterator>

namespace sitehull {
namespace {

// Exact predicates on double coordinates: each orientation is decided on the
// doubles when their error bound allows it, and exactly otherwise.
using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using CgalPoint = Kernel::Point_2;

// A finite double as an odd whole number times a power of two (0 with the
// exponent INT_MAX): mantissa * 2^exponent.
struct Dyadic {
  std::int64_t mantissa;
  int exponent;
};

Dyadic DyadicOf(double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const int field = static_cast<int>((bits >> 52) & 0x7FF);
  std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
  if (field == 0 && mantissa == 0) return {0, INT_MAX};
  int exponent = -1074;  // subnormal
  if (field != 0) {
    mantissa |= std::uint64_t{1} << 52;
    exponent = field - 1075;
  }
  const int zeros = std::countr_zero(mantissa);
  const auto odd = static_cast<std::int64_t>(mantissa >> zeros);
  return {bits >> 63 ? -odd : odd, exponent + zeros};
}

int LeastExponent(const std::vector<Dyadic>& values) {
  int low = INT_MAX;
  for (const Dyadic& v : values) low = std::min(low, v.exponent);
  return low == INT_MAX ? 0 : low;
}

// The values as whole numbers on the scale 2^low, when each fits in 62
// bits.
bool Fit62(const std::vector<Dyadic>& values, int low, std::vector<std::int64_t>& whole) {
  whole.clear();
  for (const Dyadic& v : values) {
    if (v.mantissa == 0) {
      whole.push_back(0);
      continue;
    }
    const int shift = v.exponent - low;
    if (std::bit_width(static_cast<std::uint64_t>(std::abs(v.mantissa))) + shift > 62) return false;
    whole.push_back(v.mantissa * (std::int64_t{1} << shift));
  }
  return true;
}

// The differences from the first value (each below 2^63), and the width in
// bits of the largest.
int DifferencesFromFirst(std::vector<std::int64_t>& whole) {
  const std::int64_t first = whole.front();
  std::uint64_t largest = 0;
  for (std::int64_t& w : whole) {
    w -= first;
    largest = std::max(largest, static_cast<std::uint64_t>(w < 0 ? -w : w));
  }
  return std::bit_width(largest);
}

}  // namespace

// The buffers of the hull and of the exact area: the points as CGAL takes
// them, whole numbers for the coordinates on one common scale per axis, the
// shoelace sum, and the quotient rounded once.
struct TrueHull::Exact {
  Exact() {
    mpfr_init2(numerator, 64);
    mpfr_init2(denominator, 64);
    mpfr_init2(quotient, 53);
  }
  ~Exact() {
    mpfr_clear(numerator);
    mpfr_clear(denominator);
    mpfr_clear(quotient);
  }
  Exact(const Exact&) = delete;
  Exact& operator=(const Exact&) = delete;

  // Sets z[i] = d[i] / 2^low for every i: whole numbers on one scale.
  static void Scale(const std::vector<Dyadic>& d, int low, std::vector<mpz_class>& z) {
    z.resize(d.size());
    for (std::size_t i = 0; i < d.size(); ++i) {
      z[i] = static_cast<long>(d[i].mantissa);
      if (d[i].mantissa != 0) z[i] <<= static_cast<mp_bitcnt_t>(d[i].exponent - low);
    }
  }

  // Twice the area on the scale 2^(low_x + low_y) into `sum`, in 128-bit
  // whole numbers: false when the coordinates do not fit them.
  bool TwiceAreaIn128Bits(int low_x, int low_y) {
    if (!Fit62(dx, low_x, wx) || !Fit62(dy, low_y, wy)) return false;
    // Measured from the first vertex the products are smaller, and the
    // shoelace sum is the same.
    const int width = DifferencesFromFirst(wx) + DifferencesFromFirst(wy) + std::bit_width(2 * wx.size());
    if (width > 126) return false;
    __int128 twice = 0;
    for (std::size_t i = 0; i < wx.size(); ++i) {
      const std::size_t next = i + 1 == wx.size() ? 0 : i + 1;
      twice += static_cast<__int128>(wx[i]) * wy[next] - static_cast<__int128>(wx[next]) * wy[i];
    }
    const bool negative = twice < 0;
    const auto magnitude = negative ? -static_cast<unsigned __int128>(twice) : static_cast<unsigned __int128>(twice);
    mpz_set_ui(sum.get_mpz_t(), static_cast<unsigned long>(magnitude >> 64));
    mpz_mul_2exp(sum.get_mpz_t(), sum.get_mpz_t(), 64);
    mpz_add_ui(sum.get_mpz_t(), sum.get_mpz_t(), static_cast<unsigned long>(magnitude));
    if (negative) mpz_neg(sum.get_mpz_t(), sum.get_mpz_t());
    return true;
  }

  // The same in GMP's whole numbers, for coordinates of any size.
  void TwiceAreaInBigNumbers(int low_x, int low_y) {
    Scale(dx, low_x, xs);
    Scale(dy, low_y, ys);
    sum = 0;
    for (std::size_t i = 0; i < xs.size(); ++i) {
      const std::size_t next = i + 1 == xs.size() ? 0 : i + 1;
      mpz_addmul(sum.get_mpz_t(), xs[i].get_mpz_t(), ys[next].get_mpz_t());
      mpz_submul(sum.get_mpz_t(), xs[next].get_mpz_t(), ys[i].get_mpz_t());
    }
  }

  std::vector<CgalPoint> points;    // the sites in the sorted order
  std::vector<std::size_t> chosen;  // places in that order
  std::vector<std::size_t> chain;
  // The orientation of each ascending triple of places once it has been
  // decided: 0 not yet, else 2 + the sign.
  std::vector<std::uint8_t> memo;
  std::vector<Dyadic> dx, dy;
  std::vector<std::int64_t> wx, wy;
  std::vector<mpz_class> xs, ys;
  mpz_class sum;
  mpfr_t numerator, denominator, quotient;
};

TrueHull::TrueHull() : exact_(std::make_unique<Exact>()) {}
TrueHull::~TrueHull() = default;

void TrueHull::SetSites(std::span<const WrittenPoint> sites) {
  sites_.assign(sites.begin(), sites.end());
  sorted_.resize(sites_.size());
  for (std::size_t i = 0; i < sorted_.size(); ++i) sorted_[i] = i;
  std::sort(sorted_.begin(), sorted_.end(), [this](std::size_t a, std::size_t b) {
    return sites_[a].x != sites_[b].x ? sites_[a].x < sites_[b].x : sites_[a].y < sites_[b].y;
  });
  Exact& e = *exact_;
  e.points.clear();
  for (std::size_t i : sorted_) e.points.emplace_back(sites_[i].x, sites_[i].y);
  const std::size_t n = sites_.size();
  e.memo.assign(n <= kMostMemoSites ? n * (n - 1) * (n - 2) / 6 + 1 : 0, 0);
  // Each place's first place at the same point (the sort puts repeats
  // together), and each site's place.
  first_at_point_.resize(n);
  place_of_.resize(n);
  repeats_ = false;
  for (std::size_t at = 0; at < n; ++at) {
    const bool repeat = at > 0 && e.points[at] == e.points[at - 1];
    first_at_point_[at] = repeat ? first_at_point_[at - 1] : at;
    repeats_ = repeats_ || repeat;
    place_of_[sorted_[at]] = at;
  }
  chosen_mark_.assign(n, 0);
  point_mark_.assign(n, 0);
  build_ = 0;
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

int TrueHull::Orientation(std::size_t a, std::size_t b, std::size_t c) {
  Exact& e = *exact_;
  if (e.memo.empty()) return CGAL::orientation(e.points[a], e.points[b], e.points[c]);
  std::uint8_t& known = e.memo[c * (c - 1) * (c - 2) / 6 + b * (b - 1) / 2 + a];
  if (known == 0) known = static_cast<std::uint8_t>(2 + CGAL::orientation(e.points[a], e.points[b], e.points[c]));
  return known - 2;
}

void TrueHull::Chain() {
  Exact& e = *exact_;
  // The chosen places in the sorted order, each point once: every place is
  // written to the next slot and kept only when chosen (about half of them
  // are: a branch would guess wrong half the time) and, where sites repeat
  // one another, when its point has not been taken yet.
  e.chosen.resize(sorted_.size() + 1);
  std::size_t kept = 0;
  if (!repeats_) {
    for (std::size_t at = 0; at < sorted_.size(); ++at) {
      e.chosen[kept] = at;
      kept += static_cast<std::size_t>(chosen_mark_[at] == build_);
    }
  } else {
    for (std::size_t at = 0; at < sorted_.size(); ++at) {
      std::uint32_t& point = point_mark_[first_at_point_[at]];
      const bool take = chosen_mark_[at] == build_ && point != build_;
      if (take) point = build_;
      e.chosen[kept] = at;
      kept += static_cast<std::size_t>(take);
    }
  }
  const std::span<const std::size_t> places(e.chosen.data(), kept);
  // The lower chain left to right, then the upper one back: a vertex is
  // kept only where the chain turns left. Orientation takes its places in
  // ascending order, so the upper chain's turn is the reversed triple's.
  std::vector<std::size_t>& chain = e.chain;
  chain.clear();
  if (places.size() <= 1) {
    chain.assign(places.begin(), places.end());
  } else {
    for (std::size_t at : places) {
      while (chain.size() >= 2 && Orientation(chain[chain.size() - 2], chain.back(), at) <= 0) {
        chain.pop_back();
      }
      chain.push_back(at);
    }
    const std::size_t lower = chain.size();
    for (std::size_t i = places.size() - 1; i-- > 0;) {
      while (chain.size() > lower && Orientation(places[i], chain.back(), chain[chain.size() - 2]) >= 0) {
        chain.pop_back();
      }
      chain.push_back(places[i]);
    }
    chain.pop_back();  // the first vertex, reached again
  }
  vertices_.clear();
  for (std::size_t at : chain) vertices_.push_back(sorted_[at]);
  // Counterclockwise from the lowest vertex, the leftmost of several.
  const auto lowest = std::min_element(vertices_.begin(), vertices_.end(), [this](std::size_t a, std::size_t b) {
    return sites_[a].y != sites_[b].y ? sites_[a].y < sites_[b].y : sites_[a].x < sites_[b].x;
  });
  std::rotate(vertices_.begin(), lowest, vertices_.end());
  corners_.clear();
  for (std::size_t i : vertices_) corners_.push_back(sites_[i]);
}

double TrueHull::Area(UnitRatio ratio) {
  const std::size_t m = corners_.size();
  if (m < 3) return 0;
  Exact& e = *exact_;
  e.dx.clear();
  e.dy.clear();
  for (const WrittenPoint& p : corners_) {
    e.dx.push_back(DyadicOf(p.x));
    e.dy.push_back(DyadicOf(p.y));
  }
  const int low_x = LeastExponent(e.dx);
  const int low_y = LeastExponent(e.dy);
  // Twice the area, in units of 2^(low_x + low_y): the shoelace sum of the
  // whole numbers, exact.
  if (!e.TwiceAreaIn128Bits(low_x, low_y)) e.TwiceAreaInBigNumbers(low_x, low_y);
  e.sum *= static_cast<unsigned long>(ratio.denominator);
  // area = sum * 2^(low_x + low_y - 1) * denominator / numerator: the
  // factors held exactly, the quotient rounded once.
  const std::size_t bits = std::max<std::size_t>(mpz_sizeinbase(e.sum.get_mpz_t(), 2), 2);
  mpfr_set_prec(e.numerator, static_cast<mpfr_prec_t>(bits));
  mpfr_set_z_2exp(e.numerator, e.sum.get_mpz_t(), low_x + low_y - 1, MPFR_RNDN);
  mpfr_set_ui(e.denominator, ratio.numerator, MPFR_RNDN);
  mpfr_div(e.quotient, e.numerator, e.denominator, MPFR_RNDN);
  return mpfr_get_d(e.quotient, MPFR_RNDN);
}

}  // namespace sitehull
