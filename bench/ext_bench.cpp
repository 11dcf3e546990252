// The cost of one year's evaluation (core::EvaluateYear) with whatever
// evaluation type this build has. The core is compiled for one Ext, so
// bench/ext_compare.sh builds this twice, with the hardware and with the
// software type, and prints the ratio of the two times.
//
// A year is 99 sites in state-plane feet of which about half are flagged;
// each iteration evaluates a fixed set of such years, and the reported time
// is per year.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "core/arrays.hpp"
#include "core/year.hpp"
#include "patchsum/params.hpp"
#include "textio/arith/ext.hpp"

namespace {

using core::Point;
using core::PointArray;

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

// Fills work with one year's flagged sites, as the site-file reader does.
int SelectYear(const Years& years, int year, PointArray& work) {
  int k = 0;
  for (int site : years.flagged[year]) work(++k) = years.sites[site];
  return k;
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

BENCHMARK(Core);

}  // namespace

BENCHMARK_MAIN();
