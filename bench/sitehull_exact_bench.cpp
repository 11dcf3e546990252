// What the true hull costs beside the legacy evaluation: `sitehull table`'s
// work (the site file read by the programs' reader, every year evaluated by
// the core, the CSV written to /dev/null) on program_runs.hpp's files of 99
// sites and 100,000 year records, with the true hull (exact_area,
// exact_vertices, legacy_hull_differs) and without it. At the end the time
// with it over the time without, which should stay within 1.5.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

#include "bench/program_runs.hpp"
#include "sitehull/csv.hpp"
#include "sitehull/evaluate.hpp"
#include "sitehull/files.hpp"
#include "sitehull/sitefile_source.hpp"

namespace {

using bench::Layout;
namespace fs = std::filesystem;

constexpr int kYears = 100000;

fs::path g_scratch;
std::map<std::pair<int, bool>, double> g_seconds;  // mean per run, by layout and true hull

void BM_Table(benchmark::State& state, Layout layout, bool true_hull) {
  const fs::path file = bench::SiteFileDir(g_scratch, layout, kYears) / "sites.dat";
  const sitehull::Rules rules = sitehull::MakeRules(sitehull::RuleSet::kPatchsum, sitehull::Unit::kFeet);
  double seconds = 0;
  for (auto _ : state) {
    const auto start = bench::Clock::now();
    const auto source = sitehull::OpenSiteFileSource(file.string());
    sitehull::Output out("/dev/null", std::nullopt);
    sitehull::CsvWriter writer(out, rules, sitehull::CellPolicy::kSafe);
    sitehull::EvaluateYears(*source, rules, writer, nullptr, true_hull);
    out.Commit();
    const double run = std::chrono::duration<double>(bench::Clock::now() - start).count();
    state.SetIterationTime(run);
    seconds += run;
  }
  state.counters["years_per_s"] = kYears * static_cast<double>(state.iterations()) / seconds;
  g_seconds[{static_cast<int>(layout), true_hull}] = seconds / static_cast<double>(state.iterations());
}

void Register() {
  for (Layout layout : {Layout::kSpread, Layout::kClustered}) {
    for (bool true_hull : {false, true}) {
      const std::string name = std::string("table/") + bench::kLayoutNames[static_cast<int>(layout)] +
                               (true_hull ? "/with_true_hull" : "/legacy_only");
      benchmark::RegisterBenchmark(name.c_str(), BM_Table, layout, true_hull)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond)
          ->Iterations(5);
    }
  }
}

void PrintSummary() {
  std::printf("\nsitehull table with the true hull over without it (%d years, 99 sites):\n", kYears);
  for (Layout layout : {Layout::kSpread, Layout::kClustered}) {
    const auto with = g_seconds.find({static_cast<int>(layout), true});
    const auto without = g_seconds.find({static_cast<int>(layout), false});
    if (with == g_seconds.end() || without == g_seconds.end()) continue;
    std::printf("%-10s %.3f\n", bench::kLayoutNames[static_cast<int>(layout)], with->second / without->second);
  }
}

}  // namespace

int main(int argc, char** argv) {
  return bench::RunBenchmarks(argc, argv, {"sitehull_exact_bench", {}, Register, PrintSummary}, g_scratch);
}
