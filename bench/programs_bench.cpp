// The two built programs on a large site file, run as child processes the
// way a user runs them: PATCHSUM with no terminal; HULREP with no terminal
// (a session of its own, the unit answer on a pipe); and HULREP with its
// console on a pseudo-terminal of 80 by 25, whose output this process drains
// while it types the unit answer at the prompt.
//
// The site files are program_runs.hpp's.
//
// Per run: wall time, years per second and the child's peak resident memory
// (wait4's ru_maxrss), which must not grow with the number of year records
// (10,000, 100,000 and 400,000). At the end a table gives each HULREP run's
// time over PATCHSUM's on the same file, and each program's time per year
// (HULREP's without a terminal) over the year evaluation alone: the same
// file's years evaluated in this process by the core, without the reading,
// the splitting and the report.
//
// The programs are found beside this benchmark's build directory
// (BUILD/bench/programs_bench finds BUILD/patchsum/patchsum and
// BUILD/hulrep/hulrep), or under $SITEHULL_PROGRAMS_DIR.
//
// patchsum_long_line/MB runs PATCHSUM on a site file with one year record of
// MB megabytes, nearly all of it one field: its peak memory over the line's
// length must stay near 1 (the line is held once).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "bench/program_runs.hpp"
#include "bench/terminal_child.hpp"
#include "core/sitefile.hpp"
#include "core/year.hpp"
#include "patchsum/params.hpp"
#include "textio/run/runerror.hpp"
#include "textio/files/files.hpp"

namespace {

using namespace bench;

enum class Mode { kPatchsum, kHulrepNoTerminal, kHulrepTerminal };

constexpr const char* kModeNames[] = {"patchsum", "hulrep_no_terminal", "hulrep_terminal"};

fs::path g_programs;  // the build directory holding patchsum/ and hulrep/
fs::path g_scratch;   // site files and reports, removed at the end

// HULREP on a pseudo-terminal that is its controlling terminal and its
// standard input and output. This side reads everything the program draws,
// so it never waits on a full terminal, and types "F" and Enter once the unit
// prompt has been drawn.
ChildRun RunOnTerminal(const fs::path& dir) {
  const auto start = Clock::now();
  const bench::TerminalChild child = bench::ForkOnTerminal();
  if (child.pid == 0) ExecProgram(dir, (g_programs / "hulrep/hulrep").string(), {"sites.dat"});
  if (child.pid < 0) return {.error = "pty or fork"};
  const pid_t pid = child.pid;
  const int master = child.master;

  ChildRun run;
  const std::string prompt = "'M' >>>";  // the blank after it is not drawn over a blank
  std::string tail;                      // the last bytes read, for a prompt split between reads
  bool answered = false;
  char buffer[1 << 16];
  auto last_output = Clock::now();
  for (;;) {
    pollfd out{master, POLLIN, 0};
    const int ready = ::poll(&out, 1, 1000);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) {
      if (Clock::now() - last_output > std::chrono::seconds(60)) {
        run.error = answered ? "no output for 60 s" : "no unit prompt";
        ::kill(pid, SIGKILL);
        break;
      }
      continue;
    }
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n <= 0) break;  // EIO: the program's end closed the terminal's last slave
    last_output = Clock::now();
    run.terminal_bytes += static_cast<std::size_t>(n);
    if (!answered) {
      tail.append(buffer, static_cast<std::size_t>(n));
      if (tail.find(prompt) != std::string::npos) {
        answered = ::write(master, "F\r", 2) == 2;
      } else if (tail.size() > prompt.size()) {
        tail.erase(0, tail.size() - prompt.size());
      }
    }
  }
  Finish(pid, start, run);
  ::close(master);
  return run;
}

ChildRun RunOnce(Mode mode, const fs::path& dir) {
  switch (mode) {
    case Mode::kPatchsum:
      return RunWithoutTerminal(dir, (g_programs / "patchsum/patchsum").string(), {"sites.dat"}, "");
    case Mode::kHulrepNoTerminal:
      return RunWithoutTerminal(dir, (g_programs / "hulrep/hulrep").string(), {"sites.dat"}, "F\n");
    case Mode::kHulrepTerminal:
      return RunOnTerminal(dir);
  }
  return {};
}

// The report holds its head of three lines and one line per year record.
bool ReportComplete(Mode mode, const fs::path& dir, int years) {
  return LineCount(dir / (mode == Mode::kPatchsum ? "PATCHSUM.DAT" : "HULREP.DAT")) == years + 3;
}

// ---- Benchmarks and the summary ------------------------------------------

// Mean wall time per run and peak memory, by layout, years and mode.
std::map<std::tuple<int, int, int>, std::pair<double, long>> g_results;

void BM_Program(benchmark::State& state, Layout layout, Mode mode) {
  const int years = static_cast<int>(state.range(0));
  const fs::path dir = SiteFileDir(g_scratch, layout, years);
  double seconds = 0;
  long peak_kb = 0;
  std::size_t terminal_bytes = 0;
  for (auto _ : state) {
    const ChildRun run = RunOnce(mode, dir);
    if (run.error.empty() && !ReportComplete(mode, dir, years)) {
      state.SkipWithError("the report is incomplete");
      return;
    }
    if (!run.error.empty()) {
      state.SkipWithError(run.error.c_str());
      return;
    }
    state.SetIterationTime(run.seconds);
    seconds += run.seconds;
    peak_kb = std::max(peak_kb, run.peak_rss_kb);
    terminal_bytes += run.terminal_bytes;
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["years_per_s"] = years * runs / seconds;
  state.counters["peak_rss_kB"] = static_cast<double>(peak_kb);
  if (mode == Mode::kHulrepTerminal) {
    state.counters["tty_bytes_per_year"] = static_cast<double>(terminal_bytes) / (runs * years);
  }
  g_results[{static_cast<int>(layout), years, static_cast<int>(mode)}] = {seconds / runs, peak_kb};
}

// The flagged sites of every year of a site file, in the order the reader
// puts them into Work.
struct FlaggedYears {
  std::vector<core::Point> points;
  std::vector<std::size_t> start;  // year i is points[start[i]..start[i + 1])
};

FlaggedYears ReadFlaggedYears(const fs::path& file) {
  FlaggedYears years;
  textio::OpenInput(file.string(), 1);
  core::SiteData data(1);
  core::ReadFirstLine(data);
  core::ReadSites(data);
  core::YearResult year;
  while (core::SelectNextYear(data, year)) {
    years.start.push_back(years.points.size());
    for (int i = 1; i <= year.k; ++i) years.points.push_back(data.work(i));
  }
  years.start.push_back(years.points.size());
  textio::CloseFiles();
  return years;
}

// A year record of `megabytes` MB whose third field is nearly all of it.
void BM_LongLine(benchmark::State& state) {
  const std::size_t bytes = static_cast<std::size_t>(state.range(0)) << 20;
  const fs::path dir = g_scratch / ("long-line-" + std::to_string(state.range(0)));
  fs::create_directories(dir);
  {
    std::ofstream out(dir / "sites.dat", std::ios::binary);
    out << "0 0\r\n3000 500\r\n2500 3000\r\n\r\n1990 1 1 1\r\n1991 1 ";
    const std::string block(1 << 20, '0');
    for (std::size_t written = 0; written < bytes; written += block.size()) out << block;
    out << " 1\r\n1992 0 1 1\r\n";
  }
  long peak_kb = 0;
  for (auto _ : state) {
    const ChildRun run = RunWithoutTerminal(dir, (g_programs / "patchsum/patchsum").string(), {"sites.dat"}, "");
    if (!run.error.empty()) {
      state.SkipWithError(run.error.c_str());
      break;
    }
    state.SetIterationTime(run.seconds);
    peak_kb = std::max(peak_kb, run.peak_rss_kb);
  }
  fs::remove(dir / "sites.dat");
  state.counters["peak_rss_kB"] = static_cast<double>(peak_kb);
  state.counters["peak_over_line"] = static_cast<double>(peak_kb) * 1024 / static_cast<double>(bytes);
}

// Mean time per year of the year evaluation alone, by layout and years.
std::map<std::pair<int, int>, double> g_evaluation;

void BM_YearEvaluationAlone(benchmark::State& state, Layout layout) {
  const int years = static_cast<int>(state.range(0));
  FlaggedYears flagged;
  try {
    flagged = ReadFlaggedYears(SiteFileDir(g_scratch, layout, years) / "sites.dat");
  } catch (const textio::RunErrorRaised& error) {
    state.SkipWithError(("error " + std::to_string(error.number) + " reading the site file").c_str());
    return;
  }
  const core::YearParams params = patchsum::MakeYearParams();
  core::PointArray work;
  core::Point scratch;
  double seconds = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    for (std::size_t y = 0; y + 1 < flagged.start.size(); ++y) {
      int k = 0;
      for (std::size_t i = flagged.start[y]; i < flagged.start[y + 1]; ++i) work(++k) = flagged.points[i];
      benchmark::DoNotOptimize(core::EvaluateYear(static_cast<core::INTEGER>(k), work, scratch, params));
    }
    const double pass = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(pass);
    seconds += pass;
  }
  const double per_year = seconds / static_cast<double>(state.iterations()) / years;
  state.counters["years_per_s"] = 1 / per_year;
  g_evaluation[{static_cast<int>(layout), years}] = per_year;
}

void Add(const std::string& name, Layout layout, Mode mode, int years, int runs) {
  benchmark::RegisterBenchmark(name.c_str(), BM_Program, layout, mode)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(runs)
      ->Arg(years);
}

// Both layouts at 100,000 years; the spread one also at a tenth and at four
// times that, for memory against the file's length.
void Register() {
  for (Layout layout : {Layout::kSpread, Layout::kClustered}) {
    for (Mode mode : {Mode::kPatchsum, Mode::kHulrepNoTerminal, Mode::kHulrepTerminal}) {
      const std::string name = std::string(kModeNames[static_cast<int>(mode)]) + "/" +
                               kLayoutNames[static_cast<int>(layout)];
      if (layout == Layout::kSpread) Add(name, layout, mode, 10000, 3);
      Add(name, layout, mode, 100000, 3);
      if (layout == Layout::kSpread) Add(name, layout, mode, 400000, 1);
    }
    benchmark::RegisterBenchmark(
        (std::string("year_evaluation_alone/") + kLayoutNames[static_cast<int>(layout)]).c_str(),
        BM_YearEvaluationAlone, layout)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3)
        ->Arg(100000);
  }
  benchmark::RegisterBenchmark("patchsum_long_line", BM_LongLine)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1)
      ->Arg(64)
      ->Arg(512);
}

void PrintSummary() {
  std::printf("\nWall time over PATCHSUM's, and peak memory in kB:\n");
  std::printf("%-10s %7s %16s %19s %9s %9s %9s\n", "layout", "years", "hulrep_terminal",
              "hulrep_no_terminal", "patchsum", "hulrep", "hulrep_tty");
  for (const auto& [key, patchsum] : g_results) {
    const auto [layout, years, mode] = key;
    if (mode != static_cast<int>(Mode::kPatchsum)) continue;
    const auto quiet = g_results.find({layout, years, static_cast<int>(Mode::kHulrepNoTerminal)});
    const auto tty = g_results.find({layout, years, static_cast<int>(Mode::kHulrepTerminal)});
    if (quiet == g_results.end() || tty == g_results.end()) continue;
    std::printf("%-10s %7d %16.3f %19.3f %9ld %9ld %9ld\n", kLayoutNames[layout], years,
                tty->second.first / patchsum.first, quiet->second.first / patchsum.first,
                patchsum.second, quiet->second.second, tty->second.second);
  }
  std::printf("\nTime per year of the whole program over the year evaluation alone:\n");
  std::printf("%-10s %7s %14s %11s %12s %8s %8s\n", "layout", "years", "evaluation_us",
              "patchsum_us", "hulrep_us", "patchsum", "hulrep");
  for (const auto& [key, evaluation] : g_evaluation) {
    const auto [layout, years] = key;
    const auto patchsum = g_results.find({layout, years, static_cast<int>(Mode::kPatchsum)});
    const auto quiet = g_results.find({layout, years, static_cast<int>(Mode::kHulrepNoTerminal)});
    if (patchsum == g_results.end() || quiet == g_results.end()) continue;
    const double patchsum_year = patchsum->second.first / years;
    const double hulrep_year = quiet->second.first / years;
    std::printf("%-10s %7d %14.3f %11.3f %12.3f %8.2f %8.2f\n", kLayoutNames[layout], years,
                evaluation * 1e6, patchsum_year * 1e6, hulrep_year * 1e6, patchsum_year / evaluation,
                hulrep_year / evaluation);
  }
}

}  // namespace

int main(int argc, char** argv) {
  return bench::RunProgramBenchmark(argc, argv, {"programs_bench", {"patchsum/patchsum", "hulrep/hulrep"}, Register, PrintSummary}, g_programs,
                                    g_scratch);
}
