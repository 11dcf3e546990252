// One year of a full site list: SelectFlaggedSites + EvaluateYear for 99
// sites with about half of them flagged, in projected feet; and the
// selection alone (the record split into fields, the flagged sites into
// Work), the part of a year that is not its evaluation.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "core/sitefile.hpp"
#include "core/year.hpp"
#include "hulrep/params.hpp"
#include "patchsum/params.hpp"

namespace {

using core::PointArray;

enum class Layout { kSpread, kClustered };

// 99 sites around (500000, 4000000): spread over a 40000-foot square, or in
// five clusters of about 1000 feet.
PointArray MakeSites(Layout layout) {
  std::mt19937 random(1990);
  PointArray sites;
  std::uniform_real_distribution<float> wide(-20000.0f, 20000.0f);
  std::normal_distribution<float> near(0.0f, 500.0f);
  for (int i = 1; i <= core::kMaxSites; ++i) {
    core::Point p;
    if (layout == Layout::kSpread) {
      p = {500000.0f + wide(random), 4000000.0f + wide(random)};
    } else {
      const int cluster = i % 5;
      p = {500000.0f + 8000.0f * cluster + near(random),
           4000000.0f + 5000.0f * (cluster % 2) + near(random)};
    }
    // Whole feet, as mapped sites usually are.
    sites(i) = {static_cast<float>(static_cast<int>(p.x)), static_cast<float>(static_cast<int>(p.y))};
  }
  return sites;
}

std::string HalfFlaggedYear() {
  std::mt19937 random(2003);
  std::string line = "1995";
  for (int i = 1; i <= core::kMaxSites; ++i) line += (random() % 2 == 0) ? " 1" : " 0";
  return line;
}

void BM_Year(benchmark::State& state, Layout layout, const core::YearParams& params) {
  const PointArray sites = MakeSites(layout);
  const std::string line = HalfFlaggedYear();
  core::Fields fields;
  PointArray work;
  core::Point scratch;
  for (auto _ : state) {
    const core::INTEGER k = core::SelectFlaggedSites(core::kMaxSites, sites, line, fields, work);
    benchmark::DoNotOptimize(core::EvaluateYear(k, work, scratch, params));
  }
}

void BM_SelectFlaggedSites(benchmark::State& state) {
  const PointArray sites = MakeSites(Layout::kSpread);
  const std::string line = HalfFlaggedYear();
  core::Fields fields;
  PointArray work;
  for (auto _ : state) {
    benchmark::DoNotOptimize(core::SelectFlaggedSites(core::kMaxSites, sites, line, fields, work));
    benchmark::ClobberMemory();
  }
}

BENCHMARK(BM_SelectFlaggedSites);
BENCHMARK_CAPTURE(BM_Year, spread_acres, Layout::kSpread, patchsum::MakeYearParams());
BENCHMARK_CAPTURE(BM_Year, clustered_acres, Layout::kClustered, patchsum::MakeYearParams());
BENCHMARK_CAPTURE(BM_Year, spread_hectares, Layout::kSpread,
                  hulrep::MakeYearParams(hulrep::Unit::kFeet));
BENCHMARK_CAPTURE(BM_Year, clustered_hectares, Layout::kClustered,
                  hulrep::MakeYearParams(hulrep::Unit::kFeet));

}  // namespace

BENCHMARK_MAIN();
