// The cost of one year's evaluation with the hardware and the software
// evaluation type.
//
// The core is compiled for one Ext, so one binary cannot run both types
// through it. This benchmark therefore has two parts:
//   Replica/<type>: a copy of the year kernel (pseudo-angle, package
//     wrapping, shoelace area, the quotient by the divisor, each store
//     through a Load/Store/Divide with the same checks as the stored-value
//     arithmetic, inline with the errors raised out of line as those are)
//     written once as a template
//     and instantiated for long double (where it is the x87 format) and for
//     SoftExt. Both run here, in one process, on the same years.
//   Core: core::EvaluateYear itself with whatever Ext this build has; run
//     bench/ext_compare.sh to build it both ways and compare.
// A year is 99 sites in state-plane feet of which about half are flagged;
// each iteration evaluates a fixed set of such years, and the reported time
// is per year.
#include <benchmark/benchmark.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/arrays.hpp"
#include "core/year.hpp"
#include "patchsum/params.hpp"
#include "textio/arith/ext.hpp"
#include "textio/arith/runerror.hpp"
#include "textio/arith/soft_ext.hpp"

namespace {

using core::Point;
using core::PointArray;
using textio::SoftExt;

constexpr int kSites = 99;
constexpr int kYears = 64;

// The sites, and per year the flagged ones in the order of the site list.
struct Years {
  std::vector<Point> sites;
  std::vector<std::vector<int>> flagged;
};

const Years& TestYears() {
  static const Years years = [] {
    Years y;
    std::uint64_t state = 12345;
    auto next = [&state] {  // a small linear congruential generator
      state = state * 6364136223846793005u + 1442695040888963407u;
      return static_cast<std::uint32_t>(state >> 33);
    };
    for (int i = 0; i < kSites; ++i) {
      y.sites.push_back({500000.0f + static_cast<float>(next() % 40000),
                         4000000.0f + static_cast<float>(next() % 40000)});
    }
    for (int year = 0; year < kYears; ++year) {
      std::vector<int> flags;
      for (int i = 0; i < kSites; ++i) {
        if (next() & 1) flags.push_back(i);
      }
      y.flagged.push_back(flags);
    }
    return y;
  }();
  return years;
}

// The narrowing of either type.
#if LDBL_MANT_DIG == 64
float ToFloat(long double x) { return static_cast<float>(x); }
#endif
float ToFloat(SoftExt x) { return ExtToFloat(x); }

template <class E>
struct Kernel {
  [[noreturn, gnu::noinline]] static void Raise(int number) { textio::RunError(number); }
  static E Load(float value) {
    const auto bits = std::bit_cast<std::uint32_t>(value);
    if ((bits & 0x7F800000u) == 0 && (bits & 0x007FFFFFu) != 0) Raise(5);
    return E(value);
  }
  static float Store(E value) {
    const float rounded = ToFloat(value);
    if (!std::isfinite(rounded)) Raise(6);  // NaN too
    return rounded;
  }
  static E Divide(E a, E b) {
    if (b == E(0)) Raise(a == E(0) ? 6 : 11);
    return a / b;
  }

  static float PseudoAngle(Point p1, Point p2) {
    const float dx = Store(Load(p2.x) - Load(p1.x));
    const float dy = Store(Load(p2.y) - Load(p1.y));
    float t = 0.0f;
    if (!(Load(dx) == E(0.0f) && Load(dy) == E(0.0f))) {
      t = Store(Divide(Load(dy), Load(std::fabs(dx)) + Load(std::fabs(dy))));
    }
    if (Load(dx) < E(0.0f)) {
      t = Store(E(2.0f) - Load(t));
    } else if (Load(dy) < E(0.0f)) {
      t = Store(Load(t) + E(4.0f));
    }
    return Store(Load(t) * E(90.0f));
  }

  static int WrapHull(PointArray& work, Point& scratch, int n) {
    int k = 1;
    for (int j = 2; j <= n; ++j) {
      if (Load(work(j).y) < Load(work(k).y)) k = j;
    }
    const int sentinel = n + 1;
    int m = 0;
    work(sentinel) = work(k);
    float a = 0.0f;
    for (;;) {
      ++m;
      scratch = work(m);
      work(m) = work(k);
      work(k) = scratch;
      k = sentinel;
      const float p = a;
      a = 360.0f;
      for (int j = m + 1; j <= sentinel; ++j) {
        const float theta = PseudoAngle(work(m), work(j));
        if (Load(theta) > Load(p) && Load(theta) < Load(a)) {
          k = j;
          a = theta;
        }
      }
      if (k == sentinel) return m;
    }
  }

  static float PolygonArea(int m, const PointArray& work) {
    float s = 0.0f;
    for (int i = 1; i <= m; ++i) s = Store(Load(work(i).x) * Load(work(i + 1).y) + Load(s));
    for (int i = 1; i <= m; ++i) s = Store(Load(s) - Load(work(i + 1).x) * Load(work(i).y));
    return Store(Load(s) * E(0.5f));
  }

  static float YearArea(int k, PointArray& work, Point& scratch, E divisor) {
    const int m = WrapHull(work, scratch, k);
    work(m + 1) = work(1);
    const float area = Store(Divide(Load(PolygonArea(m, work)), divisor));
    return Load(area) < Load(1.0f) ? 1.0f : area;
  }
};

// Fills work with one year's flagged sites, as the site-file reader does.
int SelectYear(const Years& years, int year, PointArray& work) {
  int k = 0;
  for (int site : years.flagged[year]) work(++k) = years.sites[site];
  return k;
}

template <class E>
void Replica(benchmark::State& state) {
  const Years& years = TestYears();
  PointArray work;
  Point scratch;
  for (auto _ : state) {
    for (int year = 0; year < kYears; ++year) {
      const int k = SelectYear(years, year, work);
      benchmark::DoNotOptimize(Kernel<E>::YearArea(k, work, scratch, E(43560.0)));
    }
  }
  state.SetItemsProcessed(state.iterations() * kYears);
}

void Core(benchmark::State& state) {
  const Years& years = TestYears();
  const core::YearParams params = patchsum::MakeYearParams();
  PointArray work;
  Point scratch;
  for (auto _ : state) {
    for (int year = 0; year < kYears; ++year) {
      const int k = SelectYear(years, year, work);
      benchmark::DoNotOptimize(core::EvaluateYear(static_cast<core::INTEGER>(k), work, scratch, params));
    }
  }
  state.SetItemsProcessed(state.iterations() * kYears);
  state.SetLabel(textio::kExtIsSoftware ? "Ext = SoftExt" : "Ext = long double");
}

#if LDBL_MANT_DIG == 64
BENCHMARK(Replica<long double>)->Name("Replica/long_double");
#endif
BENCHMARK(Replica<SoftExt>)->Name("Replica/SoftExt");
BENCHMARK(Core);

}  // namespace

BENCHMARK_MAIN();
