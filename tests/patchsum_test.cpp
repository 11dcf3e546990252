// PATCHSUM from end to end: the built program on site files, its report
// compared byte for byte (the frame is tests/program_cases.hpp).
#include <string>

#include "tests/program_cases.hpp"

namespace testing_support {
namespace {

const std::string kPatchsum = "patchsum/patchsum";
const std::string kReport = "PATCHSUM.DAT";
const std::string kZeroTotalHead =
    "TOTAL AREA =   0 \r\n\r\nYEAR          AREA          AREA/TOTAL          # FIRES\r\n";

ProgramCase Report(std::string label, const std::string& fixture, std::vector<std::string> args,
                   std::string input = "") {
  return Golden(std::move(label), kPatchsum, "patchsum/" + fixture, std::move(args), std::move(input), kReport);
}

ProgramCase Error(std::string label, std::string sites, std::vector<std::string> args, std::string input,
                  const std::string& message, int line, std::optional<std::string> report = std::nullopt) {
  return Fatal(std::move(label), kPatchsum, std::move(sites), std::move(args), std::move(input), kReport,
               FatalReportPattern(message, line, "PATCHSUM"), std::move(report));
}

ProgramCase WithOldReport(ProgramCase c) {
  c.old_report = std::string(5000, 'x');
  return c;
}

ProgramCase NamedAs(std::string file_name, ProgramCase c) {
  c.sites_name = std::move(file_name);
  return c;
}

std::string TooManySites() {
  std::string s;
  for (int i = 0; i < 100; ++i) s += std::to_string(i) + " " + std::to_string(i * i) + "\r\n";
  return s + "\r\n";
}

INSTANTIATE_TEST_SUITE_P(
    Patchsum, ProgramRun,
    ::testing::Values(
        // The worked example; its last line, 1994, is reported too. The
        // fraction of 1991 and 1992 fills its zone, so K moves one zone on.
        Report("Worked", "worked", {"sites.dat"}),
        // Year fields written as text ("1990a", "85", "1991.5"), flags
        // inherited from the longer line before, trailing empty lines.
        Report("TextYears", "text_years", {"sites.dat"}),
        // 99 sites in state-plane feet with fractions, 320 years: every
        // value from the exact model.
        Report("MapFeet", "map_feet", {"sites.dat"}),
        // The name asked for, a missing file answered again (LF ends a reply).
        Report("NameAskedAgain", "worked", {}, "missing.dat\nsites.dat\n"),
        Report("NameAskedWithBlanks", "worked", {}, "  SITES.DAT  \r\n"),
        WithOldReport(Report("ReplacesAnOldReport", "worked", {"sites.dat"})),
        NamedAs("Sites.Dat", Report("ArgumentUpperCasedAndMatchedInAnyCase", "worked", {"sItEs.dAt"})),
        ProgramCase{"NothingAfterTheSeparator", kPatchsum, "10 0\r\n0 0\r\n0 10\r\n\r\n", {"sites.dat"}, "",
                    kReport, 0, "",
                    "TOTAL AREA =   1.147842E-03 \r\n\r\n"
                    "YEAR          AREA          AREA/TOTAL          # FIRES\r\n"},
        Error("SiteListWithoutSeparator", "0 0\r\n10 0\r\n10 10\r\n", {"sites.dat"}, "",
              "Input past end of file", 200),
        Error("EmptySiteFile", "", {"sites.dat"}, "", "Input past end of file", 200),
        // A total of 0: the year and its area are written, the fraction fails.
        Error("ZeroTotalArea", "0 0\r\n100 0\r\n\r\n1990 1 0\r\n", {"sites.dat"}, "",
              "Division by zero", 200, kZeroTotalHead + "1990           1 " + std::string(11, ' ')),
        Error("ZeroTotalAndZeroArea", "0 0\r\n100 0\r\n\r\n1990 0 0\r\n", {"sites.dat"}, "",
              "Overflow", 200, kZeroTotalHead + "1990           0 " + std::string(11, ' ')),
        Error("InputEndsInTheHandler", kNoSiteFile, {"missing.dat"}, "",
              "Input past end of file", 100),
        Error("InputEndsAtTheFirstPrompt", kNoSiteFile, {}, "", "Input past end of file", 0),
        Error("TooManySites", TooManySites(), {"sites.dat"}, "", "Subscript out of range", 200)),
    CaseName);

}  // namespace
}  // namespace testing_support
