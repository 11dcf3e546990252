// `sitehull table` on a GeoPackage of 1,000,000 fire records over 99 sites,
// against the same fires as a site file (written from the GeoPackage by
// `sitehull import`, so both give the same table, which is checked). Per
// run: wall time, records per second and peak memory; at the end the
// layer's time over the site file's.
//
// The GeoPackage is written once, by ogr2ogr from a CSV: the 99 sites of
// program_runs.hpp (projected feet, California zone 3) flagged at random in
// about half of the years' records, 20,000 years or so. The programs are
// found beside this benchmark's build directory, or under
// $SITEHULL_PROGRAMS_DIR.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>

#include "bench/program_runs.hpp"

namespace {

using bench::ChildRun;
namespace fs = std::filesystem;

constexpr long kRecords = 1'000'000;

fs::path g_programs;
fs::path g_scratch;
std::map<std::string, double> g_seconds;  // mean per run, by input

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// fires.csv, fires.gpkg and fires.dat in the scratch directory, once.
bool MakeInputs(std::string& error) {
  if (fs::exists(g_scratch / "fires.dat")) return true;
  {
    std::ofstream csv(g_scratch / "fires.csv", std::ios::binary);
    csv << "x,y,year\n";
    const auto sites = bench::MakeSites(bench::Layout::kSpread);
    // The first year has every site, so the sites keep their order.
    for (const auto& [x, y] : sites) csv << x << ',' << y << ",1\n";
    std::mt19937 random(2003);
    long records = static_cast<long>(sites.size());
    for (int year = 2; records < kRecords; ++year) {
      std::uint32_t bits = 0;
      for (std::size_t site = 0; site < sites.size() && records < kRecords; ++site) {
        if (site % 32 == 0) bits = random();
        if ((bits >> (site % 32)) & 1) {
          csv << sites[site].first << ',' << sites[site].second << ',' << year << '\n';
          ++records;
        }
      }
    }
  }
  const ChildRun gpkg = bench::RunWithoutTerminal(
      g_scratch, "/usr/bin/ogr2ogr",
      {"-f", "GPKG", "-a_srs", "EPSG:2227", "-oo", "X_POSSIBLE_NAMES=x", "-oo", "Y_POSSIBLE_NAMES=y", "-oo",
       "AUTODETECT_TYPE=YES", "fires.gpkg", "fires.csv"},
      "");
  if (!gpkg.error.empty()) {
    error = "ogr2ogr: " + gpkg.error;
    return false;
  }
  const ChildRun site_file = bench::RunWithoutTerminal(
      g_scratch, (g_programs / "sitehull/sitehull").string(), {"import", "fires.gpkg", "-o", "fires.dat"}, "");
  if (!site_file.error.empty()) error = "sitehull import: " + site_file.error;
  return site_file.error.empty();
}

void BM_Table(benchmark::State& state, const std::string& input) {
  std::string error;
  if (!MakeInputs(error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  const std::string output = "table-" + input + ".csv";
  double seconds = 0;
  long peak_kb = 0;
  for (auto _ : state) {
    const ChildRun run = bench::RunWithoutTerminal(g_scratch, (g_programs / "sitehull/sitehull").string(),
                                                   {"table", input, "-o", output}, "");
    if (!run.error.empty()) {
      state.SkipWithError(run.error.c_str());
      return;
    }
    state.SetIterationTime(run.seconds);
    seconds += run.seconds;
    peak_kb = std::max(peak_kb, run.peak_rss_kb);
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["records_per_s"] = static_cast<double>(kRecords) * runs / seconds;
  state.counters["peak_rss_kB"] = static_cast<double>(peak_kb);
  g_seconds[input] = seconds / runs;
}

void Register() {
  for (const char* input : {"fires.gpkg", "fires.dat"}) {
    benchmark::RegisterBenchmark((std::string("sitehull_table/") + input).c_str(), BM_Table, std::string(input))
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
  }
}

void PrintSummary() {
  const auto layer = g_seconds.find("fires.gpkg"), site_file = g_seconds.find("fires.dat");
  if (layer == g_seconds.end() || site_file == g_seconds.end()) return;
  const bool same = ReadAll(g_scratch / "table-fires.gpkg.csv") == ReadAll(g_scratch / "table-fires.dat.csv");
  std::printf("\n%ld fire records over 99 sites: the GeoPackage in %.3f s, the site file in %.3f s (%.2f times); "
              "the tables are %s\n",
              kRecords, layer->second, site_file->second, layer->second / site_file->second,
              same ? "the same" : "DIFFERENT");
}

}  // namespace

int main(int argc, char** argv) {
  return bench::RunProgramBenchmark(argc, argv, {"sitehull_layer_bench", {"sitehull/sitehull"}, Register, PrintSummary},
                                    g_programs, g_scratch);
}
