// Writes the golden map fixtures: for each of kGoldenMaps, NAME.sites and
// NAME.expected under the fixture directory given, the report's values from
// the exact model. Run by hand after a change to the model or the fixtures'
// recipe (tests/reference_report.hpp):
//   build/tests/make_golden_fixtures tests/fixtures
#include <cstdio>
#include <fstream>
#include <string>

#include "tests/reference_report.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FIXTURE-DIRECTORY\n", argv[0]);
    return 2;
  }
  for (const auto& map : testing_support::kGoldenMaps) {
    const testing_support::SiteFile file = testing_support::GoldenSiteFile(map);
    const auto report = testing_support::ExpectedReport(map.program, file);
    if (!report) {
      std::fprintf(stderr, "%s: the model meets a run-time error\n", map.path);
      return 1;
    }
    const std::string stem = std::string(argv[1]) + "/" + map.path;
    std::ofstream(stem + ".sites", std::ios::binary) << testing_support::SiteFileText(file);
    std::ofstream(stem + ".expected", std::ios::binary) << *report;
    std::printf("%s: %zu sites, %zu years\n", map.path, file.sites.size(), file.years.size());
  }
  return 0;
}
