// The programs' reports against the exact model: the golden map fixtures
// are what the model makes, and the built programs write, byte for byte,
// what the model gives for random site files. Tiny totals make the shares
// large, so that their last bits reach the report's digits.
//
// SITEHULL_EXACT_FILES=N runs N random site files instead of the default.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "hulrep/report.hpp"
#include "patchsum/report.hpp"
#include "tests/error_of.hpp"
#include "tests/reference_report.hpp"
#include "tests/run_program.hpp"

namespace testing_support {
namespace {

TEST(GoldenMaps, AreWhatTheModelMakes) {
  for (const GoldenMap& map : kGoldenMaps) {
    SCOPED_TRACE(map.path);
    const SiteFile file = GoldenSiteFile(map);
    EXPECT_EQ(ReadFixture(std::string(map.path) + ".sites"), SiteFileText(file));
    const auto report = ExpectedReport(map.program, file);
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(ReadFixture(std::string(map.path) + ".expected"), *report);
  }
}

// Each report's share of the total against the model's, through the real
// year lines: areas and totals of every magnitude, so that the shares of
// HULREP (a percentage through "####.##") often stand in full after the
// field's "%" mark with their last bits among the digits shown.
TEST(Shares, YearLinesAgainstTheModel) {
  RandomSites random(777);
  const long count = CaseCount("SITEHULL_EXACT_SHARES", 100000);
  for (const exact::Program program : {exact::Program::kPatchsum, exact::Program::kHulrepFeet}) {
    for (long i = 0; i < count; ++i) {
      auto area = static_cast<float>(std::pow(10.0, random.Real(-1, 5)));
      auto total = static_cast<float>(area * std::pow(10.0, random.Real(-6, 2)));
      // Now and then a total of 0, or one so small that the share leaves the
      // SINGLE range: the same run-time error as the model's.
      switch (random.Uniform(0, 99)) {
        case 0: total = 0; break;
        case 1: area = total = 0; break;
        case 2: area = 1e30f, total = 1e-20f; break;
      }
      const core::YearResult year{3, area, "1990"};
      textio::testing::MemoryTarget line;
      hulrep::RunningValues running;
      const bool patchsum = program == exact::Program::kPatchsum;
      const int error = ErrorOf([&] {
        patchsum ? patchsum::WriteYear(line, year, total) : hulrep::WriteYear(line, running, year, total);
      });
      float share = 0;
      int model_error = 0;
      try {
        share = patchsum ? exact::PatchsumShare(area, total) : exact::HulrepShare(area, total);
      } catch (const exact::RefError& e) {
        model_error = e.number;
      }
      ASSERT_EQ(error, model_error) << std::hexfloat << "area " << area << ", total " << total;
      if (error != 0) continue;
      textio::testing::MemoryTarget model;
      WriteYearLine(model, program, "1990", area, share, year.k);
      ASSERT_EQ(line.text(), model.text()) << std::hexfloat << "area " << area << ", total " << total;
    }
  }
}

// HULREP's share on exact SINGLE ties: an area r (odd, not a multiple of 5,
// 5r of 25 bits) and a total of 20 give r x 100 / 20 = 5r, which the
// quotient keeps at 64 bits and the store rounds to even; the quotient r / 20
// formed first is inexact and leaves the tie. 5r stands in full after the
// field's "%" mark, its last bit among the digits.
TEST(Shares, HulrepShareOnSingleTies) {
  RandomSites random(31);
  for (int i = 0; i < 2000; ++i) {
    int r = random.Uniform((1 << 24) / 5 + 1, (1 << 25) / 5 - 1) | 1;
    if (r % 5 == 0) r += 2;
    const auto area = static_cast<float>(r);
    const float total = 20.0f;
    const core::YearResult year{3, area, "1990"};
    textio::testing::MemoryTarget line, model;
    hulrep::RunningValues running;
    hulrep::WriteYear(line, running, year, total);
    WriteYearLine(model, exact::Program::kHulrepFeet, "1990", area, exact::HulrepShare(area, total), year.k);
    ASSERT_EQ(line.text(), model.text()) << "area " << r;
  }
}

struct ProgramUnderTest {
  exact::Program program;
  const char* path;
  std::vector<std::string> args;
  const char* input;
  const char* report;
};

const ProgramUnderTest kPrograms[] = {
    {exact::Program::kPatchsum, "patchsum/patchsum", {"sites.dat"}, "", "PATCHSUM.DAT"},
    {exact::Program::kHulrepFeet, "hulrep/hulrep", {"sites.dat"}, "F\n", "HULREP.DAT"},
    {exact::Program::kHulrepMetres, "hulrep/hulrep", {"sites.dat"}, "M\n", "HULREP.DAT"},
};

TEST(ProgramsAgainstTheModel, RandomSiteFiles) {
  RandomSites random(424242);
  const long files = CaseCount("SITEHULL_EXACT_FILES", 60);
  long compared = 0;
  for (long i = 0; i < files; ++i) {
    const ProgramUnderTest& run = kPrograms[static_cast<std::size_t>(i % 3)];
    const double spread = std::pow(10.0, random.Real(-2, 5));
    const int kind = random.Uniform(0, 2);
    const RandomSites::Frame frame = kind == 0   ? random.StatePlaneFeet(spread)
                                     : kind == 1 ? random.UtmMetres(spread)
                                                 : random.LocalGrid(spread);
    SiteFile file;
    file.sites = random.Sites(random.Uniform(3, 99), frame);
    file.years = RandomYears(random, static_cast<int>(file.sites.size()), 1900, 80);
    const auto expected = ExpectedReport(run.program, file);
    if (!expected) continue;  // a run-time error: the error tests' subject
    ScratchDir dir;
    dir.Write("sites.dat", SiteFileText(file));
    const ProgramResult result = RunProgram(BuiltProgram(run.path), run.args, dir.path(), run.input);
    ASSERT_EQ(result.status, 0) << result.out;
    ASSERT_EQ(dir.Read(run.report), *expected) << run.path << " " << run.input << "on\n" << SiteFileText(file);
    ++compared;
  }
  // Most files keep clear of errors (a total of 0 needs every site on a line).
  EXPECT_GT(compared, files * 3 / 4);
}

}  // namespace
}  // namespace testing_support
