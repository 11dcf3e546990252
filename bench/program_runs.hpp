#pragma once
// What the benchmarks of whole programs share: large site files with real
// map magnitudes, and running a built program as a child process with no
// terminal, timed, with its peak memory.
//
// The site files have 99 sites in projected feet (x near 2,100,000, y near
// 650,000), spread over about 90,000 by 70,000 feet or in four tight
// clusters, and year records that flag about half of the sites each; the
// dense layout has the spread sites with about 90 % of them flagged.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace bench {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

enum class Layout { kSpread, kClustered, kDense };
inline constexpr const char* kLayoutNames[] = {"spread", "clustered", "dense"};

// Whole feet, as mapped sites usually are.
inline std::vector<std::pair<long, long>> MakeSites(Layout layout) {
  std::mt19937 random(1990);
  std::vector<std::pair<long, long>> sites;
  std::uniform_real_distribution<double> x_wide(-45000, 45000), y_wide(-35000, 35000);
  std::normal_distribution<double> near(0, 300);
  const double centres[4][2] = {{-30000, -20000}, {25000, -25000}, {-10000, 28000}, {35000, 15000}};
  for (int i = 0; i < 99; ++i) {
    double x, y;
    if (layout != Layout::kClustered) {
      x = x_wide(random);
      y = y_wide(random);
    } else {
      x = centres[i % 4][0] + near(random);
      y = centres[i % 4][1] + near(random);
    }
    sites.emplace_back(2100000 + static_cast<long>(x), 650000 + static_cast<long>(y));
  }
  return sites;
}

// Writes `scratch`/LAYOUT-YEARS/sites.dat once; returns its directory.
inline fs::path SiteFileDir(const fs::path& scratch, Layout layout, int years) {
  const fs::path dir =
      scratch / (std::string(kLayoutNames[static_cast<int>(layout)]) + "-" + std::to_string(years));
  if (fs::exists(dir / "sites.dat")) return dir;
  fs::create_directories(dir);
  std::ofstream out(dir / "sites.dat", std::ios::binary);
  for (const auto& [x, y] : MakeSites(layout)) out << x << ' ' << y << "\r\n";
  out << "\r\n";
  std::mt19937 random(2003);
  std::string line;
  for (int year = 0; year < years; ++year) {
    line = std::to_string(1000 + year % 9000);
    std::uint32_t bits = 0;
    for (int site = 0; site < 99; ++site) {
      if (layout == Layout::kDense) {
        line += random() % 10 != 0 ? " 1" : " 0";
        continue;
      }
      if (site % 32 == 0) bits = random();
      line += (bits >> (site % 32)) & 1 ? " 1" : " 0";
    }
    out << line << "\r\n";
  }
  return dir;
}

// The line feeds in `file`: how many lines a run wrote there (0 when there
// is no such file).
inline long LineCount(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return static_cast<long>(std::count(std::istreambuf_iterator<char>(in), {}, '\n'));
}

struct ChildRun {
  double seconds = 0;
  long peak_rss_kb = 0;
  int status = -1;
  std::size_t terminal_bytes = 0;
  std::string error;  // empty when the run went as planned
};

inline void Redirect(int fd, const char* path, int flags) {
  const int opened = ::open(path, flags);
  ::dup2(opened, fd);
  ::close(opened);
}

// In the child: `program` with `args`, in `dir`. Never returns.
[[noreturn]] inline void ExecProgram(const fs::path& dir, const std::string& program,
                                     const std::vector<std::string>& args) {
  if (::chdir(dir.c_str()) != 0) ::_exit(126);
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  ::execv(program.c_str(), argv.data());
  ::_exit(127);
}

inline void Finish(pid_t pid, Clock::time_point start, ChildRun& run) {
  int status = 0;
  rusage usage{};
  while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  run.peak_rss_kb = usage.ru_maxrss;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (run.error.empty() && run.status != 0) run.error = "exit status " + std::to_string(run.status);
}

// No controlling terminal, standard output to /dev/null: `answers` go on a
// pipe into standard input, which then ends.
inline ChildRun RunWithoutTerminal(const fs::path& dir, const std::string& program,
                                   const std::vector<std::string>& args, const std::string& answers) {
  int in[2];
  if (::pipe(in) != 0) return {.error = "pipe"};
  const auto start = Clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setsid();
    ::dup2(in[0], STDIN_FILENO);
    ::close(in[0]);
    ::close(in[1]);
    Redirect(STDOUT_FILENO, "/dev/null", O_WRONLY);
    ExecProgram(dir, program, args);
  }
  ::close(in[0]);
  if (pid < 0) {
    ::close(in[1]);
    return {.error = "fork"};
  }
  // A few bytes: they fit the pipe's buffer whenever the program reads them.
  if (::write(in[1], answers.data(), answers.size()) != static_cast<ssize_t>(answers.size())) {
    ::kill(pid, SIGKILL);
  }
  ::close(in[1]);
  ChildRun run;
  Finish(pid, start, run);
  return run;
}

// The build directory that holds the programs: beside this benchmark's own
// (BUILD/bench/NAME finds BUILD/patchsum/patchsum), or $SITEHULL_PROGRAMS_DIR.
inline fs::path ProgramsDir(const char* argv0) {
  if (const char* dir = std::getenv("SITEHULL_PROGRAMS_DIR")) return dir;
  std::error_code error;
  fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (error) self = fs::absolute(argv0);
  return self.parent_path().parent_path();
}

// A fresh scratch directory under the system's temporary directory.
inline fs::path MakeScratch(const std::string& stem) {
  std::string pattern = (fs::temp_directory_path() / (stem + "-XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

// The frame of a benchmark of built programs, for its main(): finds the
// programs (a note and status 0 when one is missing), then runs as
// RunBenchmarks. `programs` and `scratch` are set for the benchmarks.
struct ProgramBenchmark {
  const char* name;                  // for the notes and the scratch directory
  std::vector<const char*> needed;   // the programs, under the build directory
  void (*register_all)();
  void (*summary)();
};

// The frame of any benchmark with a scratch directory, for its main(): makes
// the directory (into `scratch`), registers and runs the benchmarks, prints
// the summary, removes the directory.
inline int RunBenchmarks(int argc, char** argv, const ProgramBenchmark& frame, fs::path& scratch) {
  scratch = MakeScratch(frame.name);
  if (scratch.empty()) return 1;
  frame.register_all();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  frame.summary();
  std::error_code ignored;
  fs::remove_all(scratch, ignored);
  return 0;
}

inline int RunProgramBenchmark(int argc, char** argv, const ProgramBenchmark& frame, fs::path& programs,
                               fs::path& scratch) {
  programs = ProgramsDir(argv[0]);
  for (const char* program : frame.needed) {
    if (::access((programs / program).c_str(), X_OK) != 0) {
      std::printf("%s: skipped, %s not found (set SITEHULL_PROGRAMS_DIR to the build directory)\n", frame.name,
                  (programs / program).c_str());
      return 0;
    }
  }
  ::signal(SIGPIPE, SIG_IGN);
  return RunBenchmarks(argc, argv, frame, scratch);
}

}  // namespace bench
