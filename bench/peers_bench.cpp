// PATCHSUM beside its peers on the same site files, all run as child
// processes with no terminal, each doing the same per-year work (select the
// year's sites, hull, area, minimums, one output line per year):
//   patchsum       this build's program
//   patchsum_soft  the same program built with the software evaluation type
//                  (SITEHULL_SOFT_PROGRAMS_DIR names that build's directory;
//                  bench/peers_compare.sh makes one)
//   cgal_peer      bench/peers/cgal_peer.cpp, on an exact-predicate kernel
//   geos_peer      bench/peers/geos_peer.c, on a geometry library's C API
//   wc_l           wc -l: what reading the file costs at the least
// The peers are built beside this benchmark when their libraries are
// installed, and left out of the table otherwise.
//
// The site files are program_runs.hpp's, 100,000 years each: spread,
// clustered, and dense (about 90 % of the 99 sites flagged each year).
// Every run is repeated in five rounds, each round running every mode once
// (so that a change in the machine's load falls on all alike); the summary
// takes each one's median wall time and gives patchsum's time over each
// peer's and over wc -l's, the software type's over the hardware type's,
// and the share of the wrap's pseudo-angles that the filter settles on each
// file (core/angle_filter.hpp), counted in this process over the same
// years.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "bench/program_runs.hpp"
#include "core/angle_filter.hpp"
#include "core/hull.hpp"

namespace {

using bench::ChildRun;
using bench::Layout;
namespace fs = std::filesystem;

constexpr int kYears = 100000;
constexpr int kRounds = 5;
constexpr Layout kLayouts[] = {Layout::kSpread, Layout::kClustered, Layout::kDense};

struct Mode {
  const char* name;
  fs::path program;
  std::vector<std::string> args;
  const char* output;  // the report it writes, three head lines and one per year; or none
};

fs::path g_programs;
fs::path g_scratch;
std::vector<Mode> g_modes;
std::map<std::pair<int, std::string>, std::vector<double>> g_seconds;  // by layout and mode

bool ReportComplete(const fs::path& file) {
  return bench::LineCount(file) == kYears + 3;
}

void BM_Run(benchmark::State& state, Layout layout, const Mode& mode) {
  const fs::path dir = bench::SiteFileDir(g_scratch, layout, kYears);
  for (auto _ : state) {
    const ChildRun run = bench::RunWithoutTerminal(dir, mode.program.string(), mode.args, "");
    if (!run.error.empty()) {
      state.SkipWithError(run.error.c_str());
      return;
    }
    if (mode.output != nullptr && !ReportComplete(dir / mode.output)) {
      state.SkipWithError("the report is incomplete");
      return;
    }
    state.SetIterationTime(run.seconds);
    g_seconds[{static_cast<int>(layout), mode.name}].push_back(run.seconds);
  }
}

// The wrap's pseudo-angles that the estimates settle and those left to
// PseudoAngle, over every year of the file with three or more flagged sites.
core::WrapTally FilterTally(Layout layout) {
  std::ifstream in(bench::SiteFileDir(g_scratch, layout, kYears) / "sites.dat", std::ios::binary);
  std::vector<core::Point> sites;
  std::string line;
  while (std::getline(in, line) && line != "\r") {
    std::istringstream fields(line);
    float x, y;
    fields >> x >> y;
    sites.push_back({x, y});
  }
  core::WrapTally tally;
  std::vector<core::Point> work;
  core::Point scratch;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string flag;
    fields >> flag;  // the year
    work.clear();
    for (const core::Point& site : sites) {
      fields >> flag;
      if (flag == "1") work.push_back(site);
    }
    const std::size_t k = work.size();
    if (k < 3) continue;
    work.emplace_back();
    core::WrapHull(work, k, scratch, core::WrapOptions{.filter = &core::ChosenAngleFilter(), .tally = &tally});
  }
  return tally;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void Register() {
  const auto found = [](const fs::path& program) { return ::access(program.c_str(), X_OK) == 0; };
  g_modes.push_back({"patchsum", g_programs / "patchsum/patchsum", {"sites.dat"}, "PATCHSUM.DAT"});
  if (const char* soft = std::getenv("SITEHULL_SOFT_PROGRAMS_DIR")) {
    const fs::path program = fs::path(soft) / "patchsum/patchsum";
    if (found(program)) g_modes.push_back({"patchsum_soft", program, {"sites.dat"}, "PATCHSUM.DAT"});
  }
  for (const char* peer : {"cgal_peer", "geos_peer"}) {
    const fs::path program = g_programs / "bench" / peer;
    if (found(program)) g_modes.push_back({peer, program, {"sites.dat", "peer.out"}, "peer.out"});
  }
  g_modes.push_back({"wc_l", "/usr/bin/wc", {"-l", "sites.dat"}, nullptr});
  // Round by round, every mode once a round, so that a change in the
  // machine's load falls on all of them alike.
  for (const Layout layout : kLayouts) {
    for (int round = 1; round <= kRounds; ++round) {
      for (const Mode& mode : g_modes) {
        const std::string name = std::string(mode.name) + "/" + bench::kLayoutNames[static_cast<int>(layout)] +
                                 "/round:" + std::to_string(round);
        benchmark::RegisterBenchmark(name.c_str(), BM_Run, layout, mode)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
      }
    }
  }
}

void PrintSummary() {
  std::printf("\nMedian wall time in ms, %d years:\n%-10s", kYears, "layout");
  for (const Mode& mode : g_modes) std::printf(" %13s", mode.name);
  std::printf("\n");
  for (const Layout layout : kLayouts) {
    std::printf("%-10s", bench::kLayoutNames[static_cast<int>(layout)]);
    for (const Mode& mode : g_modes) {
      std::printf(" %13.1f", Median(g_seconds[{static_cast<int>(layout), mode.name}]) * 1e3);
    }
    std::printf("\n");
  }
  std::printf("\npatchsum's time over each one's (soft: the software type's over patchsum's), and the share of\n"
              "pseudo-angles the filter settles:\n%-10s", "layout");
  for (const Mode& mode : g_modes) {
    if (std::string(mode.name) != "patchsum") std::printf(" %13s", mode.name);
  }
  std::printf(" %14s %14s %9s\n", "settled", "PseudoAngle", "share");
  for (const Layout layout : kLayouts) {
    const int l = static_cast<int>(layout);
    const double patchsum = Median(g_seconds[{l, "patchsum"}]);
    std::printf("%-10s", bench::kLayoutNames[l]);
    for (const Mode& mode : g_modes) {
      const std::string name = mode.name;
      if (name == "patchsum") continue;
      const double other = Median(g_seconds[{l, name}]);
      const double ratio = name == "patchsum_soft" ? other / patchsum : patchsum / other;
      std::printf(" %13.3f", other > 0 && patchsum > 0 ? ratio : 0.0);
    }
    const core::WrapTally tally = FilterTally(layout);
    const auto settled = static_cast<double>(tally.settled), exact = static_cast<double>(tally.exact);
    std::printf(" %14.0f %14.0f %8.6f%%\n", settled, exact, 100 * settled / (settled + exact));
  }
}

}  // namespace

int main(int argc, char** argv) {
  return bench::RunProgramBenchmark(argc, argv, {"peers_bench", {"patchsum/patchsum"}, Register, PrintSummary},
                                    g_programs, g_scratch);
}
