// The pictures of a long record against its table, on program_runs.hpp's
// site file (99 sites, 100,000 year records): `sitehull table` (CSV), `svg`
// (1,000 pages of 100 panels), `chart` and `report`, each run as a child
// process with no terminal. Per run: wall time, peak memory, the bytes
// written (every page for svg); at the end each picture's time and size
// over the table's.
//
// svg_stdout/YEARS draws the first page of a record of YEARS years and
// counts the rest (to /dev/null): its peak memory is one page's, whatever
// the length.
//
// The programs are found beside this benchmark's build directory, or under
// $SITEHULL_PROGRAMS_DIR.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/program_runs.hpp"

namespace {

using bench::ChildRun;
using bench::Layout;
namespace fs = std::filesystem;

constexpr int kYears = 100000;

struct Picture {
  const char* name;
  std::vector<std::string> args;
  const char* output;  // the file written, or the first of them (svg's pages)
};

const Picture kPictures[] = {
    {"table", {"table", "sites.dat", "-o", "out/table.csv"}, "table.csv"},
    {"svg", {"svg", "sites.dat", "-o", "out/pages.svg"}, "pages.svg"},
    {"chart", {"chart", "sites.dat", "-o", "out/chart.svg"}, "chart.svg"},
    {"report", {"report", "sites.dat", "-o", "out/report.html"}, "report.html"},
};

fs::path g_programs;
fs::path g_scratch;
struct Measure {
  double seconds;
  double bytes;
};
std::map<std::string, Measure> g_measures;

// The bytes of every file in `dir`, and how many there are.
std::pair<std::uintmax_t, std::size_t> Written(const fs::path& dir) {
  std::uintmax_t bytes = 0;
  std::size_t files = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    bytes += entry.file_size();
    ++files;
  }
  return {bytes, files};
}

void BM_Picture(benchmark::State& state, const Picture& picture) {
  const fs::path dir = bench::SiteFileDir(g_scratch, Layout::kSpread, kYears);
  double seconds = 0;
  long peak_kb = 0;
  std::pair<std::uintmax_t, std::size_t> written{};
  for (auto _ : state) {
    fs::remove_all(dir / "out");
    fs::create_directories(dir / "out");
    const ChildRun run = bench::RunWithoutTerminal(dir, (g_programs / "sitehull/sitehull").string(), picture.args, "");
    if (!run.error.empty() || !fs::exists(dir / "out" / picture.output)) {
      state.SkipWithError(run.error.empty() ? "no output" : run.error.c_str());
      return;
    }
    state.SetIterationTime(run.seconds);
    seconds += run.seconds;
    peak_kb = std::max(peak_kb, run.peak_rss_kb);
    written = Written(dir / "out");
  }
  fs::remove_all(dir / "out");
  const double runs = static_cast<double>(state.iterations());
  state.counters["peak_rss_kB"] = static_cast<double>(peak_kb);
  state.counters["output_MB"] = static_cast<double>(written.first) / 1e6;
  state.counters["files"] = static_cast<double>(written.second);
  g_measures[picture.name] = Measure{seconds / runs, static_cast<double>(written.first)};
}

void BM_SvgToStandardOutput(benchmark::State& state) {
  const int years = static_cast<int>(state.range(0));
  const fs::path dir = bench::SiteFileDir(g_scratch, Layout::kSpread, years);
  long peak_kb = 0;
  for (auto _ : state) {
    const ChildRun run =
        bench::RunWithoutTerminal(dir, (g_programs / "sitehull/sitehull").string(), {"svg", "sites.dat", "-o", "/dev/null"}, "");
    if (!run.error.empty()) {
      state.SkipWithError(run.error.c_str());
      return;
    }
    state.SetIterationTime(run.seconds);
    peak_kb = std::max(peak_kb, run.peak_rss_kb);
  }
  state.counters["peak_rss_kB"] = static_cast<double>(peak_kb);
}

void Register() {
  for (const Picture& picture : kPictures) {
    benchmark::RegisterBenchmark(picture.name, BM_Picture, picture)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3)
        ->Arg(kYears);
  }
  benchmark::RegisterBenchmark("svg_stdout", BM_SvgToStandardOutput)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1)
      ->Arg(100000)
      ->Arg(1000000);
}

void PrintSummary() {
  const auto table = g_measures.find("table");
  if (table == g_measures.end()) return;
  std::printf("\nOver the table's (%d years, 99 sites):   time   size\n", kYears);
  for (const auto& [name, measure] : g_measures) {
    if (name == "table") continue;
    std::printf("%-38s %6.2f %6.2f\n", name.c_str(), measure.seconds / table->second.seconds,
                measure.bytes / table->second.bytes);
  }
}

}  // namespace

int main(int argc, char** argv) {
  return bench::RunProgramBenchmark(argc, argv, {"sitehull_pictures_bench", {"sitehull/sitehull"}, Register, PrintSummary},
                                    g_programs, g_scratch);
}
