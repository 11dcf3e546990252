#include "sitehull/exact_hull.hpp"

#include <gmpxx.h>
#include <mpfr.h>

#include <CGAL/Convex_hull_traits_adapter_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/convex_hull_2.h>
#include <CGAL/property_map.h>
#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>

namespace sitehull {
namespace {

// Exact predicates on double coordinates: each orientation is decided on the
// doubles when their error bound allows, and exactly otherwise.
using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using CgalPoint = Kernel::Point_2;
using IndexTraits = CGAL::Convex_hull_traits_adapter_2<Kernel, CGAL::Pointer_property_map<CgalPoint>::type>;

// A finite double as a whole number times a power of two: mantissa * 2^exponent.
struct Dyadic {
  std::int64_t mantissa;
  int exponent;
};

Dyadic DyadicOf(double value) {
  if (value == 0) return {0, INT_MAX};
  int exponent;
  const double fraction = std::frexp(value, &exponent);  // value = fraction * 2^exponent, 0.5 <= |fraction| < 1
  return {static_cast<std::int64_t>(std::ldexp(fraction, 53)), exponent - 53};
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

  // Sets z[i] = d[i] / 2^low for every i, where low is the least exponent,
  // so that every value is a whole number on one scale. Returns low.
  static int Scale(const std::vector<Dyadic>& d, std::vector<mpz_class>& z) {
    int low = INT_MAX;
    for (const Dyadic& v : d) low = std::min(low, v.exponent);
    z.resize(d.size());
    for (std::size_t i = 0; i < d.size(); ++i) {
      z[i] = static_cast<long>(d[i].mantissa);
      if (d[i].mantissa != 0) z[i] <<= static_cast<mp_bitcnt_t>(d[i].exponent - low);
    }
    return low == INT_MAX ? 0 : low;
  }

  std::vector<CgalPoint> points;
  std::vector<std::size_t> indices;
  std::vector<Dyadic> dx, dy;
  std::vector<mpz_class> xs, ys;
  mpz_class sum;
  mpfr_t numerator, denominator, quotient;
};

TrueHull::TrueHull() : exact_(std::make_unique<Exact>()) {}
TrueHull::~TrueHull() = default;

void TrueHull::Build(std::span<const WrittenPoint> points) {
  Exact& e = *exact_;
  e.points.clear();
  e.indices.clear();
  for (std::size_t i = 0; i < points.size(); ++i) {
    e.points.emplace_back(points[i].x, points[i].y);
    e.indices.push_back(i);
  }
  vertices_.clear();
  CGAL::convex_hull_2(e.indices.begin(), e.indices.end(), std::back_inserter(vertices_),
                      IndexTraits(CGAL::make_property_map(e.points)));
  // Counterclockwise from the lowest vertex, the leftmost of several.
  const auto lowest = std::min_element(vertices_.begin(), vertices_.end(), [&](std::size_t a, std::size_t b) {
    return points[a].y != points[b].y ? points[a].y < points[b].y : points[a].x < points[b].x;
  });
  std::rotate(vertices_.begin(), lowest, vertices_.end());
  corners_.clear();
  for (std::size_t i : vertices_) corners_.push_back(points[i]);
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
  const int low_x = Exact::Scale(e.dx, e.xs);
  const int low_y = Exact::Scale(e.dy, e.ys);
  // Twice the area, in units of 2^(low_x + low_y): the shoelace sum of the
  // whole numbers, exact.
  e.sum = 0;
  for (std::size_t i = 0; i < m; ++i) {
    const std::size_t next = i + 1 == m ? 0 : i + 1;
    mpz_addmul(e.sum.get_mpz_t(), e.xs[i].get_mpz_t(), e.ys[next].get_mpz_t());
    mpz_submul(e.sum.get_mpz_t(), e.xs[next].get_mpz_t(), e.ys[i].get_mpz_t());
  }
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
