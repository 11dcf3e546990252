#include "sitehull/exact_area.hpp"

#include <gmpxx.h>
#include <mpfr.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>

namespace sitehull {
namespace {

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

// The width in bits of the widest difference between two of the values.
int WidestDifference(const std::vector<std::int64_t>& whole) {
  if (whole.empty()) return 0;
  const auto [low, high] = std::minmax_element(whole.begin(), whole.end());
  return std::bit_width(static_cast<std::uint64_t>(*high) - static_cast<std::uint64_t>(*low));
}

int BitWidth(unsigned __int128 value) {
  const auto high = static_cast<std::uint64_t>(value >> 64);
  return high != 0 ? 64 + std::bit_width(high) : std::bit_width(static_cast<std::uint64_t>(value));
}

void SetFrom128(mpz_class& z, __int128 value) {
  const bool negative = value < 0;
  const auto magnitude = negative ? -static_cast<unsigned __int128>(value) : static_cast<unsigned __int128>(value);
  mpz_set_ui(z.get_mpz_t(), static_cast<unsigned long>(magnitude >> 64));
  mpz_mul_2exp(z.get_mpz_t(), z.get_mpz_t(), 64);
  mpz_add_ui(z.get_mpz_t(), z.get_mpz_t(), static_cast<unsigned long>(magnitude));
  if (negative) mpz_neg(z.get_mpz_t(), z.get_mpz_t());
}

// The quotient rounded once by MPFR; its buffers stay between calls.
class Rounder {
 public:
  Rounder() {
    mpfr_init2(numerator_, 64);
    mpfr_init2(denominator_, 64);
    mpfr_init2(quotient_, 53);
  }
  ~Rounder() {
    mpfr_clear(numerator_);
    mpfr_clear(denominator_);
    mpfr_clear(quotient_);
  }
  Rounder(const Rounder&) = delete;
  Rounder& operator=(const Rounder&) = delete;

  // twice * 2^exponent / 2 in the unit of `ratio` (twice is changed).
  double Round(mpz_class& twice, int exponent, UnitRatio ratio) {
    twice *= static_cast<unsigned long>(ratio.denominator);
    // twice * denominator * 2^(exponent - 1) / numerator: the factors held
    // exactly, the quotient rounded once.
    const std::size_t bits = std::max<std::size_t>(mpz_sizeinbase(twice.get_mpz_t(), 2), 2);
    mpfr_set_prec(numerator_, static_cast<mpfr_prec_t>(bits));
    mpfr_set_z_2exp(numerator_, twice.get_mpz_t(), exponent - 1, MPFR_RNDN);
    mpfr_set_ui(denominator_, ratio.numerator, MPFR_RNDN);
    mpfr_div(quotient_, numerator_, denominator_, MPFR_RNDN);
    return mpfr_get_d(quotient_, MPFR_RNDN);
  }

 private:
  mpfr_t numerator_, denominator_, quotient_;
};

}  // namespace

std::optional<double> RoundAreaFast(__int128 twice, int exponent, UnitRatio ratio) {
  if (twice == 0) return 0.0;
  if (ratio.numerator == 0 || ratio.denominator == 0) return std::nullopt;
  const bool negative = twice < 0;
  const auto magnitude = negative ? -static_cast<unsigned __int128>(twice) : static_cast<unsigned __int128>(twice);
  // Step 1: the dividend, magnitude * denominator, shifted to fill 128 bits
  // (its top bit set), so that the quotient has at least 64 bits.
  if (BitWidth(magnitude) + std::bit_width(ratio.denominator) > 128) return std::nullopt;
  unsigned __int128 dividend = magnitude * ratio.denominator;
  const int shift = 128 - BitWidth(dividend);
  dividend <<= shift;
  // Step 2: the whole quotient and whether anything is left over.
  const unsigned __int128 quotient = dividend / ratio.numerator;
  const bool inexact = dividend % ratio.numerator != 0;
  // Step 3: its top 53 bits, rounded to nearest (ties to even) by the bits
  // below them and the remainder: the quotient is exact below its last bit
  // only when nothing was left over.
  const int below = BitWidth(quotient) - 53;
  auto significand = static_cast<std::uint64_t>(quotient >> below);
  const unsigned __int128 rest = quotient & ((static_cast<unsigned __int128>(1) << below) - 1);
  const unsigned __int128 half = static_cast<unsigned __int128>(1) << (below - 1);
  significand += rest > half || (rest == half && (inexact || (significand & 1) != 0));
  // Step 4: the value is significand * 2^scale; only a normal double is
  // sure to hold it as it is.
  const int scale = below - shift + exponent - 1;
  if (52 + scale < -1022 || 53 + scale > 1023) return std::nullopt;
  const double value = std::ldexp(static_cast<double>(significand), scale);
  return negative ? -value : value;
}

double RoundAreaExact(__int128 twice, int exponent, UnitRatio ratio) {
  mpz_class z;
  SetFrom128(z, twice);
  Rounder rounder;
  return rounder.Round(z, exponent, ratio);
}

// The buffers of the slow path: whole numbers for the coordinates on one
// common scale per axis, the shoelace sum, and the rounding.
struct BigArea::Numbers {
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
    SetFrom128(sum, twice);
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

  std::vector<Dyadic> dx, dy;
  std::vector<std::int64_t> wx, wy;
  std::vector<mpz_class> xs, ys;
  mpz_class sum;
  Rounder rounder;
};

BigArea::BigArea() : numbers_(std::make_unique<Numbers>()) {}
BigArea::~BigArea() = default;

double BigArea::Of(std::span<const WrittenPoint> corners, UnitRatio ratio) {
  if (corners.size() < 3) return 0;
  Numbers& n = *numbers_;
  n.dx.clear();
  n.dy.clear();
  for (const WrittenPoint& p : corners) {
    n.dx.push_back(DyadicOf(p.x));
    n.dy.push_back(DyadicOf(p.y));
  }
  const int low_x = LeastExponent(n.dx);
  const int low_y = LeastExponent(n.dy);
  // Twice the area, in units of 2^(low_x + low_y): the shoelace sum of the
  // whole numbers, exact.
  if (!n.TwiceAreaIn128Bits(low_x, low_y)) n.TwiceAreaInBigNumbers(low_x, low_y);
  return n.rounder.Round(n.sum, low_x + low_y, ratio);
}

void ExactArea::SetSites(std::span<const WrittenPoint> sites) {
  sites_.assign(sites.begin(), sites.end());
  std::vector<Dyadic> dx, dy;
  for (const WrittenPoint& p : sites_) {
    dx.push_back(DyadicOf(p.x));
    dy.push_back(DyadicOf(p.y));
  }
  low_x_ = LeastExponent(dx);
  low_y_ = LeastExponent(dy);
  // A polygon's 2m products of differences are each below 2^(wx + wy) with
  // wx, wy the widths of the widest differences, so with m at most the
  // number of sites its sum stays below 2^126.
  whole_ = Fit62(dx, low_x_, wx_) && Fit62(dy, low_y_, wy_) &&
           WidestDifference(wx_) + WidestDifference(wy_) + std::bit_width(2 * sites_.size()) <= 126;
}

double ExactArea::Of(std::span<const std::size_t> vertices, UnitRatio ratio) {
  if (vertices.size() < 3) return 0;
  if (whole_) {
    // The shoelace sum measured from the first vertex: its two edges add
    // nothing.
    const std::int64_t x0 = wx_[vertices[0]], y0 = wy_[vertices[0]];
    std::int64_t last_x = wx_[vertices[1]] - x0, last_y = wy_[vertices[1]] - y0;
    __int128 twice = 0;
    for (std::size_t i = 2; i < vertices.size(); ++i) {
      const std::int64_t x = wx_[vertices[i]] - x0, y = wy_[vertices[i]] - y0;
      twice += static_cast<__int128>(last_x) * y - static_cast<__int128>(x) * last_y;
      last_x = x;
      last_y = y;
    }
    if (const std::optional<double> area = RoundAreaFast(twice, low_x_ + low_y_, ratio)) return *area;
  }
  corners_.clear();
  for (std::size_t i : vertices) corners_.push_back(sites_[i]);
  return big_.Of(corners_, ratio);
}

}  // namespace sitehull
