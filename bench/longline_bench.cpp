// A site file whose first line is N MB of blanks and digits, read and split
// as a site list: the time must grow with the size, not faster.
// The line holds 100 numbers spread evenly through long runs of blanks, so
// the splitting walks the whole line.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "core/sitefile.hpp"
#include "textio/files/files.hpp"

namespace {

std::string WriteSiteFile(std::size_t bytes) {
  char dir[] = "/tmp/lbXXXXXX";
  if (mkdtemp(dir) == nullptr) abort();
  const std::string path = std::string(dir) + "/LONG.DAT";
  const std::size_t gap = bytes / 100;
  std::string line;
  line.reserve(bytes + 16);
  for (int i = 0; i < 100; ++i) {
    line.append(gap - 6, ' ');
    line += std::to_string(100000 + i);
  }
  line += "\r\n\r\n";  // the separator ends the site list
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr || std::fwrite(line.data(), 1, line.size(), file) != line.size()) abort();
  std::fclose(file);
  return path;
}

void BM_ReadLongSiteLine(benchmark::State& state) {
  const std::size_t bytes = static_cast<std::size_t>(state.range(0)) << 20;
  const std::string path = WriteSiteFile(bytes);
  for (auto _ : state) {
    textio::OpenInput(path, 1);
    core::SiteData data(1);
    core::ReadFirstLine(data);
    core::ReadSites(data);
    benchmark::DoNotOptimize(data.n);
    textio::CloseFiles();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.SetComplexityN(static_cast<std::int64_t>(bytes));
  std::remove(path.c_str());
  rmdir(path.substr(0, path.rfind('/')).c_str());
}

BENCHMARK(BM_ReadLongSiteLine)->Arg(1)->Arg(5)->Arg(25)->Arg(50)
    ->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
