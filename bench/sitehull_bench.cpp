// sitehull against PATCHSUM on the same large site files (program_runs.hpp's:
// 99 sites, 100,000 year records), both run as child processes with no
// terminal: PATCHSUM writing PATCHSUM.DAT, `sitehull table` writing its CSV
// (and its JSON, and the GeoJSON layer, for comparison). Per run: wall time,
// years per second, peak memory; at the end each sitehull run's time over
// PATCHSUM's on the same file, which should stay within 1.3.
//
// long_field/OUTPUT/MB runs each output on a site file with one year record
// whose year field (the text every output copies) is MB megabytes of a
// mixed text (ASCII, quotes, backslashes, two-byte UTF-8): its peak memory
// over the field's length (peak_over_field) must stay a small number, the
// line held by the reader and its field once each, and the output's own
// text once.
//
// The programs are found beside this benchmark's build directory, or under
// $SITEHULL_PROGRAMS_DIR.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bench/program_runs.hpp"

namespace {

using bench::ChildRun;
using bench::Layout;
namespace fs = std::filesystem;

constexpr int kYears = 100000;

struct Mode {
  const char* name;
  const char* program;  // under the build directory
  std::vector<std::string> args;
  const char* output;   // the file it writes, with one line per year after its head
  int head_lines;
};

const Mode kModes[] = {
    {"patchsum", "patchsum/patchsum", {"sites.dat"}, "PATCHSUM.DAT", 3},
    {"sitehull_table_csv", "sitehull/sitehull", {"table", "sites.dat", "-o", "table.csv"}, "table.csv", 1},
    {"sitehull_table_json", "sitehull/sitehull", {"table", "--format", "json", "sites.dat", "-o", "table.json"},
     "table.json", 2},
    {"sitehull_geojson", "sitehull/sitehull", {"geojson", "sites.dat", "-o", "sites.geojson"}, "sites.geojson",
     104},
};

fs::path g_programs;
fs::path g_scratch;
std::map<std::pair<int, std::string>, double> g_seconds;  // mean per run, by layout and mode

bool OutputComplete(const Mode& mode, const fs::path& dir) {
  return bench::LineCount(dir / mode.output) == kYears + mode.head_lines;
}

void BM_Run(benchmark::State& state, Layout layout, const Mode& mode) {
  const fs::path dir = bench::SiteFileDir(g_scratch, layout, kYears);
  double seconds = 0;
  long peak_kb = 0;
  for (auto _ : state) {
    const ChildRun run = bench::RunWithoutTerminal(dir, (g_programs / mode.program).string(), mode.args, "");
    if (!run.error.empty()) {
      state.SkipWithError(run.error.c_str());
      return;
    }
    if (!OutputComplete(mode, dir)) {
      state.SkipWithError("the output is incomplete");
      return;
    }
    state.SetIterationTime(run.seconds);
    seconds += run.seconds;
    peak_kb = std::max(peak_kb, run.peak_rss_kb);
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["years_per_s"] = kYears * runs / seconds;
  state.counters["peak_rss_kB"] = static_cast<double>(peak_kb);
  g_seconds[{static_cast<int>(layout), mode.name}] = seconds / runs;
}

struct LongFieldOutput {
  const char* name;
  std::vector<std::string> args;  // before the site file
};

const LongFieldOutput kLongFieldOutputs[] = {
    {"csv", {"table"}}, {"json", {"table", "--format", "json"}}, {"geojson", {"geojson"}}, {"svg", {"svg"}}};

void BM_LongField(benchmark::State& state, const LongFieldOutput& output) {
  const std::size_t bytes = static_cast<std::size_t>(state.range(0)) << 20;
  const fs::path dir = g_scratch / ("long-field-" + std::to_string(state.range(0)));
  if (!fs::exists(dir / "sites.dat")) {
    fs::create_directories(dir);
    std::ofstream out(dir / "sites.dat", std::ios::binary);
    out << "0 0\r\n3000 500\r\n2500 3000\r\n\r\n1990 1 1 1\r\n";
    std::string block;
    while (block.size() < (1 << 20)) block += "fire\"s\\caf\xc3\xa9,";
    block.resize(1 << 20);
    for (std::size_t written = 0; written < bytes; written += block.size()) out << block;
    out << " 1 1 0\r\n1992 0 1 1\r\n";
  }
  std::vector<std::string> args = output.args;
  args.insert(args.end(), {"sites.dat", "-o", "out"});
  long peak_kb = 0;
  for (auto _ : state) {
    const ChildRun run = bench::RunWithoutTerminal(dir, (g_programs / "sitehull/sitehull").string(), args, "");
    if (!run.error.empty()) {
      state.SkipWithError(run.error.c_str());
      break;
    }
    state.SetIterationTime(run.seconds);
    peak_kb = std::max(peak_kb, run.peak_rss_kb);
  }
  fs::remove(dir / "out");
  state.counters["peak_rss_kB"] = static_cast<double>(peak_kb);
  state.counters["peak_over_field"] = static_cast<double>(peak_kb) * 1024 / static_cast<double>(bytes);
}

void Register() {
  for (const LongFieldOutput& output : kLongFieldOutputs) {
    benchmark::RegisterBenchmark(("long_field/" + std::string(output.name)).c_str(), BM_LongField, output)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Arg(100);
  }
  for (Layout layout : {Layout::kSpread, Layout::kClustered}) {
    for (const Mode& mode : kModes) {
      const std::string name = std::string(mode.name) + "/" + bench::kLayoutNames[static_cast<int>(layout)];
      benchmark::RegisterBenchmark(name.c_str(), BM_Run, layout, mode)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond)
          ->Iterations(5)
          ->Arg(kYears);
    }
  }
}

void PrintSummary() {
  std::printf("\nWall time over PATCHSUM's on the same file (%d years, 99 sites):\n", kYears);
  for (Layout layout : {Layout::kSpread, Layout::kClustered}) {
    const auto patchsum = g_seconds.find({static_cast<int>(layout), "patchsum"});
    if (patchsum == g_seconds.end()) continue;
    for (const Mode& mode : kModes) {
      const auto run = g_seconds.find({static_cast<int>(layout), mode.name});
      if (run == g_seconds.end() || run == patchsum) continue;
      std::printf("%-10s %-20s %.3f\n", bench::kLayoutNames[static_cast<int>(layout)], mode.name,
                  run->second / patchsum->second);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  return bench::RunProgramBenchmark(argc, argv, {"sitehull_bench", {"patchsum/patchsum", "sitehull/sitehull"}, Register, PrintSummary}, g_programs,
                                    g_scratch);
}
