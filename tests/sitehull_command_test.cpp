// sitehull as a command: file names as given and "-" for standard input,
// output to standard output or a file replaced only by a complete run, the
// error messages (one line, the file and line number) and the exit statuses
// (1 for a bad file, 2 for bad usage), --help and --version.
#include <fcntl.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/sitehull_support.hpp"

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
using testing_support::ReadFixture;
using testing_support::RunSitehull;
using testing_support::ScratchDir;

// One failing run, with file names in args relative to the scratch directory. The message is
// compared for equality, not searched for, so a change of wording in the program has to be made
// here too.
struct FailureCase {
  std::string label;
  std::string sites;  // written as s.dat
  std::vector<std::string> args;
  int status;
  std::string message;  // standard error's first line
};

// The cases share one test body; the suites below split them by exit status, 1 for files and 2 for
// usage.
class SitehullFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(SitehullFailure, SaysWhyOnOneLineAndExits) {
  const FailureCase& c = GetParam();
  ScratchDir dir;
  dir.Write("s.dat", c.sites);
  const auto result = RunSitehull(c.args, dir.path());
  EXPECT_EQ(result.status, c.status);
  EXPECT_EQ(result.out, "");
  // The message after the warnings of what the checks of the text found.
  std::size_t at = 0;
  while (result.err.compare(at, 19, "sitehull: warning: ") == 0) at = result.err.find('\n', at) + 1;
  EXPECT_EQ(result.err.substr(at, result.err.find('\n', at) - at), c.message);
  if (c.status == 2) {
    EXPECT_THAT(result.err, HasSubstr("\nRun 'sitehull --help' for more information.\n"));
  }
}

const std::string kWorked = ReadFixture("patchsum/worked.sites");
const std::string kCrLf = "0 0\r\n10 1\r\n0 10\r\n\r\n";

INSTANTIATE_TEST_SUITE_P(
    BadFiles, SitehullFailure,
    ::testing::Values(
        FailureCase{"Missing", "", {"table", "none.dat"}, 1, "sitehull: none.dat: No such file or directory"},
        FailureCase{"Directory", "", {"geojson", "."}, 1, "sitehull: .: Is a directory"},
        // Names are used as given: no upper-casing, no matching of case.
        FailureCase{"NameAsGiven", "", {"table", "S.DAT"}, 1, "sitehull: S.DAT: No such file or directory"},
        FailureCase{"Empty", "", {"table", "s.dat"}, 1, "sitehull: s.dat:1: the file is empty"},
        FailureCase{"LineFeedsAlone", "0 0\n10 1\n0 10\n\n1990 1 1 1\n", {"table", "s.dat"}, 1,
                    "sitehull: s.dat:1: a line ends with a line feed alone; site files end their lines with CR LF "
                    "(convert with: unix2dos s.dat, or sed -i 's/\\r*$/\\r/' s.dat)"},
        FailureCase{"LastLineFeedAlone", kCrLf + "1990 1 1 1\r\n1991 1 1 1\n", {"table", "s.dat"}, 1,
                    "sitehull: s.dat:6: a line ends with a line feed alone; site files end their lines with CR LF "
                    "(convert with: unix2dos s.dat, or sed -i 's/\\r*$/\\r/' s.dat)"},
        FailureCase{"NoSeparator", "0 0\r\n1 1\r\n", {"table", "s.dat"}, 1,
                    "sitehull: s.dat:2: the file ends inside the site list (an empty line must end it)"},
        FailureCase{"CoordinateBeyondFloat", "0 0\r\n1E39 5\r\n\r\n1990 1\r\n", {"table", "s.dat"}, 1,
                    "sitehull: s.dat:2: a coordinate beyond the range of a 32-bit float"},
        FailureCase{"NoSuchYear", kWorked, {"svg", "s.dat", "--year", "2050"}, 1,
                    "sitehull: s.dat: no year record has the year 2050"}),
    [](const auto& info) { return info.param.label; });

INSTANTIATE_TEST_SUITE_P(
    BadUsage, SitehullFailure,
    ::testing::Values(
        FailureCase{"NoCommand", "", {}, 2, "sitehull: A subcommand is required"},
        FailureCase{"UnknownCommand", "", {"tabel", "s.dat"}, 2, "sitehull: unknown command 'tabel' (commands: table, geojson, gpkg, svg, chart, report, import, check)"},
        FailureCase{"NoSiteFile", "", {"table"}, 2, "sitehull: INPUT is required"},
        FailureCase{"UnknownRules", kWorked, {"table", "s.dat", "--rules", "acres"}, 2,
                    "sitehull: --rules: 'acres' is not one of patchsum|hulrep"},
        FailureCase{"PatchsumInMetres", kWorked, {"table", "s.dat", "--unit", "metres"}, 2,
                    "sitehull: --unit metres needs --rules hulrep (patchsum takes feet)"},
        FailureCase{"UnknownFormat", kWorked, {"table", "s.dat", "--format", "xml"}, 2,
                    "sitehull: --format: 'xml' is not one of csv|json"},
        // An option of another command is named, not the site file after it.
        FailureCase{"OptionOfAnotherCommand", kWorked, {"table", "--year", "1990", "s.dat"}, 2,
                    "sitehull: table has no option --year"},
        FailureCase{"UnknownOptionBeforeCommand", kWorked, {"--year=1990", "svg", "s.dat"}, 2,
                    "sitehull: sitehull has no option --year"},
        FailureCase{"OutputOverSiteFile", kWorked, {"table", "s.dat", "-o", "./s.dat"}, 2,
                    "sitehull: the output is the site file itself"}),
    [](const auto& info) { return info.param.label; });

TEST(SitehullCommand, HelpAndVersionGoToStandardOutput) {
  ScratchDir dir;
  const auto help = RunSitehull({"--help"}, dir.path());
  EXPECT_EQ(help.status, 0);
  EXPECT_THAT(help.out, HasSubstr("Usage: sitehull [OPTIONS] SUBCOMMAND"));
  for (const char* command : {"table", "geojson", "svg"}) EXPECT_THAT(help.out, HasSubstr(command));
  // After a subcommand, --help describes that subcommand's own options and succeeds without a
  // SITEFILE.
  const auto table_help = RunSitehull({"table", "--help"}, dir.path());
  EXPECT_EQ(table_help.status, 0);
  EXPECT_THAT(table_help.out, HasSubstr("--format csv|json"));
  const auto version = RunSitehull({"--version"}, dir.path());
  EXPECT_EQ(version.status, 0);
  // The macro comes from the build and may be an empty string; the program then has to print the
  // placeholder text instead of a bare name.
  const std::string number = SITEHULL_VERSION;
  EXPECT_EQ(version.out, "sitehull " + (number.empty() ? std::string("(version not set)") : number) + "\n");
}

// HULREP's own prompt says "Meters": --unit takes that spelling as metres.
TEST(SitehullCommand, TakesMetersAsMetres) {
  ScratchDir dir;
  dir.Write("s.dat", kWorked);
  const auto metres = RunSitehull({"table", "s.dat", "--rules", "hulrep", "--unit", "metres"}, dir.path());
  const auto meters = RunSitehull({"table", "s.dat", "--rules", "hulrep", "--unit", "meters"}, dir.path());
  ASSERT_EQ(meters.status, 0) << meters.err;
  EXPECT_EQ(meters.out, metres.out);
  EXPECT_NE(meters.out, RunSitehull({"table", "s.dat", "--rules", "hulrep"}, dir.path()).out);
}

// The help and the version into a full disk: reported, exit 1.
TEST(SitehullCommand, HelpThatCannotBeWrittenIsAnError) {
  ScratchDir dir;
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--help"}, {"--version"}, {"svg", "--help"}}) {
    const auto result = RunSitehull(args, dir.path(), "", [] {
      ::dup2(::open("/dev/full", O_WRONLY), STDOUT_FILENO);
    });
    EXPECT_EQ(result.status, 1) << args[0];
    EXPECT_EQ(result.err, "sitehull: write error: No space left on device\n");
  }
}

TEST(SitehullCommand, ReadsStandardInputAndNamesAsGiven) {
  ScratchDir dir;
  dir.Write("Fire Sites 1971-2003.Dat", kWorked);
  const auto named = RunSitehull({"table", "Fire Sites 1971-2003.Dat"}, dir.path());
  ASSERT_EQ(named.status, 0) << named.err;
  EXPECT_THAT(named.out, StartsWith("year,fires,area_acres,share_fraction,rule,vertices,exact_area,exact_vertices,"
                                    "legacy_hull_differs\r\n1990,4,163.56749,1,hull,4,163.56749311294766,4,false\r\n"));
  const auto piped = RunSitehull({"table", "-"}, dir.path(), kWorked);
  ASSERT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.out, named.out);
  const auto empty = RunSitehull({"table", "-"}, dir.path(), "");
  EXPECT_EQ(empty.status, 1);
  EXPECT_EQ(empty.err, "sitehull: -:1: the file is empty\n");
}

// Started with standard output closed, the run writes nowhere rather than
// into the site file that took its number; with standard error closed, the
// message goes nowhere rather than into the output.
TEST(SitehullCommand, ClosedStandardStreamsTakeNoFiles) {
  ScratchDir dir;
  dir.Write("good.dat", kWorked);
  const auto closed_out = RunSitehull({"table", "good.dat"}, dir.path(), "", [] { ::close(STDOUT_FILENO); });
  EXPECT_EQ(closed_out.status, 0);
  EXPECT_EQ(dir.Read("good.dat"), kWorked);
  dir.Write("bad.dat", "0 0\r\n1E39 5\r\n\r\n1990 1 1\r\n");
  const auto closed_err = RunSitehull({"table", "bad.dat", "-o", "out.csv"}, dir.path(), "", [] { ::close(STDERR_FILENO); });
  EXPECT_EQ(closed_err.status, 1);
  EXPECT_EQ(dir.Read("bad.dat"), "0 0\r\n1E39 5\r\n\r\n1990 1 1\r\n");
  EXPECT_FALSE(dir.Exists("out.csv"));
}

// The output file appears only when the whole run succeeded; a failing run
// leaves an earlier file as it was, and no temporary file behind.
TEST(SitehullCommand, ReplacesTheOutputOnlyAfterACompleteRun) {
  ScratchDir dir;
  dir.Write("good.dat", kWorked);
  dir.Write("bad.dat", "0 0\r\n1E39 5\r\n\r\n1990 1 1\r\n");
  dir.Write("out.csv", "earlier\n");
  const auto failed = RunSitehull({"table", "bad.dat", "-o", "out.csv"}, dir.path());
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(dir.Read("out.csv"), "earlier\n");
  const auto done = RunSitehull({"table", "good.dat", "-o", "out.csv"}, dir.path());
  EXPECT_EQ(done.status, 0) << done.err;
  EXPECT_EQ(done.out, "");
  EXPECT_EQ(dir.Read("out.csv"), RunSitehull({"table", "good.dat"}, dir.path()).out);
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"bad.dat", "good.dat", "out.csv"}));
  const auto missing_dir = RunSitehull({"table", "good.dat", "-o", "no/such/dir/out.csv"}, dir.path());
  EXPECT_EQ(missing_dir.status, 1);
  EXPECT_EQ(missing_dir.err, "sitehull: no/such/dir/out.csv: No such file or directory\n");
}

}  // namespace
