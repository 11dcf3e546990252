// PATCHSUM from end to end: the built program on fixture site files, its
// report compared byte for byte.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/run_program.hpp"

namespace {

using ::testing::MatchesRegex;
using testing_support::BuiltProgram;
using testing_support::RunProgram;
using testing_support::ScratchDir;

std::string Fixture(const std::string& name) {
  return testing_support::ReadFixture("patchsum/" + name);
}

const std::string kPatchsum = BuiltProgram("patchsum/patchsum");

struct GoldenCase {
  std::string name;   // fixture stem: NAME.sites and NAME.expected
  std::vector<std::string> args;
  std::string input;  // standard input
};

class PatchsumGolden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(PatchsumGolden, WritesTheExpectedReport) {
  const GoldenCase& c = GetParam();
  ScratchDir dir;
  dir.Write("sites.dat", Fixture(c.name + ".sites"));
  const auto result = RunProgram(kPatchsum, c.args, dir.path(), c.input);
  EXPECT_EQ(result.status, 0) << result.out;
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(dir.Read("PATCHSUM.DAT"), Fixture(c.name + ".expected"));
}

INSTANTIATE_TEST_SUITE_P(
    Reports, PatchsumGolden,
    ::testing::Values(
        // The worked example; its last line, 1994, is reported too. The
        // fraction of 1991 and 1992 fills its zone, so K moves one zone on.
        GoldenCase{"worked", {"sites.dat"}, ""},
        // Year fields written as text ("1990a", "85", "1991.5"), flags
        // inherited from the longer line before, trailing empty lines.
        GoldenCase{"text_years", {"sites.dat"}, ""},
        // The name asked for, a missing file answered again (LF ends a reply).
        GoldenCase{"worked", {}, "missing.dat\nsites.dat\n"},
        GoldenCase{"worked", {}, "  SITES.DAT  \r\n"}),
    [](const auto& info) { return info.param.name + std::to_string(info.index); });

TEST(Patchsum, ReplacesAnOldReport) {
  ScratchDir dir;
  dir.Write("sites.dat", Fixture("worked.sites"));
  dir.Write("PATCHSUM.DAT", std::string(5000, 'x'));
  const auto result = RunProgram(kPatchsum, {"sites.dat"}, dir.path());
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(dir.Read("PATCHSUM.DAT"), Fixture("worked.expected"));
}

TEST(Patchsum, ArgumentIsUpperCasedAndMatchedWithoutRegardToCase) {
  ScratchDir dir;
  dir.Write("Sites.Dat", Fixture("worked.sites"));
  const auto result = RunProgram(kPatchsum, {"sItEs.dAt"}, dir.path());
  EXPECT_EQ(result.status, 0) << result.out;
  EXPECT_EQ(dir.Read("PATCHSUM.DAT"), Fixture("worked.expected"));
}

struct FatalCase {
  std::string label;
  std::string sites;  // the site file's bytes, or "-" for no file
  std::vector<std::string> args;
  std::string input;
  std::string report_pattern;     // standard output
  std::string report_file;        // what PATCHSUM.DAT holds after the run; "-" for none
};

class PatchsumFatal : public ::testing::TestWithParam<FatalCase> {};

TEST_P(PatchsumFatal, EndsWithTheErrorReportAndStatus1) {
  const FatalCase& c = GetParam();
  ScratchDir dir;
  if (c.sites != "-") dir.Write("sites.dat", c.sites);
  const auto result = RunProgram(kPatchsum, c.args, dir.path(), c.input);
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.out, MatchesRegex(c.report_pattern));
  if (c.report_file == "-") {
    EXPECT_FALSE(dir.Exists("PATCHSUM.DAT"));
  } else {
    EXPECT_EQ(dir.Read("PATCHSUM.DAT"), c.report_file);
  }
}

const std::string kAddress = " at address [0-9A-F]{4}:[0-9A-F]{4}\r\n";
const std::string kZeroTotalHead =
    "TOTAL AREA =   0 \r\n\r\nYEAR          AREA          AREA/TOTAL          # FIRES\r\n";

INSTANTIATE_TEST_SUITE_P(
    Errors, PatchsumFatal,
    ::testing::Values(
        FatalCase{"SiteListWithoutSeparator", "0 0\r\n10 0\r\n10 10\r\n", {"sites.dat"}, "",
                  "\r\nInput past end of file in line 200 of module PATCHSUM" + kAddress, "-"},
        FatalCase{"EmptySiteFile", "", {"sites.dat"}, "",
                  "\r\nInput past end of file in line 200 of module PATCHSUM" + kAddress, "-"},
        // A total of 0: the year and its area are written, the fraction fails.
        FatalCase{"ZeroTotalArea", "0 0\r\n100 0\r\n\r\n1990 1 0\r\n", {"sites.dat"}, "",
                  "\r\nDivision by zero in line 200 of module PATCHSUM" + kAddress,
                  kZeroTotalHead + "1990           1 " + std::string(11, ' ')},
        FatalCase{"ZeroTotalAndZeroArea", "0 0\r\n100 0\r\n\r\n1990 0 0\r\n", {"sites.dat"}, "",
                  "\r\nOverflow in line 200 of module PATCHSUM" + kAddress,
                  kZeroTotalHead + "1990           0 " + std::string(11, ' ')},
        FatalCase{"InputEndsInTheHandler", "-", {"missing.dat"}, "",
                  "\r\nInput past end of file in line 100 of module PATCHSUM" + kAddress, "-"},
        FatalCase{"InputEndsAtTheFirstPrompt", "-", {}, "",
                  "\r\nInput past end of file in module PATCHSUM" + kAddress, "-"},
        FatalCase{"TooManySites", [] {
                    std::string s;
                    for (int i = 0; i < 100; ++i) s += std::to_string(i) + " " + std::to_string(i * i) + "\r\n";
                    return s + "\r\n";
                  }(), {"sites.dat"}, "",
                  "\r\nSubscript out of range in line 200 of module PATCHSUM" + kAddress, "-"}),
    [](const auto& info) { return info.param.label; });

TEST(Patchsum, NothingAfterTheSeparatorGivesTheHeadAlone) {
  ScratchDir dir;
  dir.Write("sites.dat", "10 0\r\n0 0\r\n0 10\r\n\r\n");
  const auto result = RunProgram(kPatchsum, {"sites.dat"}, dir.path());
  EXPECT_EQ(result.status, 0) << result.out;
  EXPECT_EQ(dir.Read("PATCHSUM.DAT"),
            "TOTAL AREA =   1.147842E-03 \r\n\r\n"
            "YEAR          AREA          AREA/TOTAL          # FIRES\r\n");
}

}  // namespace
