// HULREP from end to end, without a terminal: the built program on fixture
// site files, answers on standard input, the report compared byte for byte.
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
  return testing_support::ReadFixture("hulrep/" + name);
}

const std::string kHulrep = BuiltProgram("hulrep/hulrep");
const std::string kAddress = " at address [0-9A-F]{4}:[0-9A-F]{4}\r\n";
const std::string kHead = "YEAR   AREA  AREA% #FIRES\r\n";

struct GoldenCase {
  std::string label;
  std::string fixture;  // NAME.sites and NAME.expected
  std::vector<std::string> args;
  std::string input;    // the answers
  std::string report;   // the report's name
};

class HulrepGolden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(HulrepGolden, WritesTheExpectedReport) {
  const GoldenCase& c = GetParam();
  ScratchDir dir;
  dir.Write("sites.dat", Fixture(c.fixture + ".sites"));
  const auto result = RunProgram(kHulrep, c.args, dir.path(), c.input);
  EXPECT_EQ(result.status, 0) << result.out;
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(dir.Read(c.report), Fixture(c.fixture + ".expected"));
}

INSTANTIATE_TEST_SUITE_P(
    Reports, HulrepGolden,
    ::testing::Values(
        // Metres; K = 0, 1, 2 and 3; a year written 1990.6; a year field
        // without a number. Named on the command line: the report is HULREP.DAT.
        GoldenCase{"Metres", "metres", {"sites.dat"}, "M\n", "HULREP.DAT"},
        // Both names asked; wrong unit answers bring the prompt back.
        GoldenCase{"NamesAsked", "metres", {}, "sites.dat\nout.rep\nfeet\nx\n\nm\n", "out.rep"},
        // Feet; a total below 0.01 ha, so the shares pass 100 and one
        // overflows its field.
        GoldenCase{"SharesAbove100", "tiny_feet", {"sites.dat"}, "f\n", "HULREP.DAT"},
        // Areas too wide for "####.##" by more than four places.
        GoldenCase{"AreaInExponentForm", "huge", {"sites.dat"}, "M\n", "HULREP.DAT"},
        // A missing input file answered again.
        GoldenCase{"MissingInputAnswered", "metres", {}, "none.dat\nx.rep\nsites.dat\nM\n", "x.rep"}),
    [](const auto& info) { return info.param.label; });

struct FatalCase {
  std::string label;
  std::string sites;
  std::string input;
  std::string pattern;  // standard output
  std::string report;   // HULREP.DAT afterwards; "-" for none
};

class HulrepFatal : public ::testing::TestWithParam<FatalCase> {};

TEST_P(HulrepFatal, EndsWithTheErrorReportAndStatus1) {
  const FatalCase& c = GetParam();
  ScratchDir dir;
  dir.Write("sites.dat", c.sites);
  const auto result = RunProgram(kHulrep, {"sites.dat"}, dir.path(), c.input);
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.out, MatchesRegex(c.pattern));
  if (c.report == "-") {
    EXPECT_FALSE(dir.Exists("HULREP.DAT"));
  } else {
    EXPECT_EQ(dir.Read("HULREP.DAT"), c.report);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Errors, HulrepFatal,
    ::testing::Values(
        // The first line cannot be read: no other name can mend that.
        FatalCase{"EmptySiteFile", "", "M\n",
                  "\r\nInput past end of file in line 210 of module HULREP  " + kAddress, "-"},
        // The site list runs to the end of the file: the unit prompt comes
        // back once, then the next read fails again.
        FatalCase{"NoSeparator", "0 0\r\n10 0\r\n", "M\nM\n",
                  "\r\nInput past end of file in line 210 of module HULREP  " + kAddress, "-"},
        // A total of 0: the first share fails after the year and its area
        // are written; after the unit prompt the file has no line left.
        FatalCase{"ZeroTotal", "0 0\r\n100 0\r\n\r\n1990 1 0\r\n", "M\nm\n",
                  "\r\nInput past end of file in line 210 of module HULREP  " + kAddress,
                  "TOTAL AREA =    0.00\r\n\r\n" + kHead + "1990   0.10"},
        // ... and when the remaining records hold an empty line, the flow
        // reaches the report's open again, where its channel is still open.
        FatalCase{"ZeroTotalThenAnotherSiteList",
                  "0 0\r\n100 0\r\n\r\n1990 0 0\r\n1991 0 1\r\n\r\n1992 1 1\r\n", "M\nm\n",
                  "\r\nFile already open in line 210 of module HULREP  " + kAddress,
                  "TOTAL AREA =    0.00\r\n\r\n" + kHead + "1990   0.00"},
        // The answers run out at the unit prompt repeated after the error.
        FatalCase{"AnswersEndAtTheUnitPrompt", "0 0\r\n10 0\r\n", "M\n",
                  "\r\nInput past end of file in line 150 of module HULREP  " + kAddress, "-"}),
    [](const auto& info) { return info.param.label; });

}  // namespace
