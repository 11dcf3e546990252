// HULREP from end to end, without a terminal: the built program on site
// files, answers on standard input, the report compared byte for byte (the
// frame is tests/program_cases.hpp).
#include <string>

#include "tests/program_cases.hpp"

namespace testing_support {
namespace {

const std::string kHulrep = "hulrep/hulrep";
const std::string kDefaultReport = "HULREP.DAT";
const std::string kHead = "YEAR   AREA  AREA% #FIRES\r\n";

ProgramCase Report(std::string label, const std::string& fixture, std::vector<std::string> args,
                   std::string input, std::string report_name = kDefaultReport) {
  return Golden(std::move(label), kHulrep, "hulrep/" + fixture, std::move(args), std::move(input),
                std::move(report_name));
}

ProgramCase Error(std::string label, std::string sites, std::string input, const std::string& message, int line,
                  std::optional<std::string> report = std::nullopt) {
  return Fatal(std::move(label), kHulrep, std::move(sites), {"sites.dat"}, std::move(input), kDefaultReport,
               FatalReportPattern(message, line, "HULREP  "), std::move(report));
}

INSTANTIATE_TEST_SUITE_P(
    Hulrep, ProgramRun,
    ::testing::Values(
        // Metres; K = 0, 1, 2 and 3; a year written 1990.6; a year field
        // without a number. Named on the command line: the report is HULREP.DAT.
        Report("Metres", "metres", {"sites.dat"}, "M\n"),
        // Both names asked; wrong unit answers bring the prompt back.
        Report("NamesAsked", "metres", {}, "sites.dat\nout.rep\nfeet\nx\n\nm\n", "out.rep"),
        // Feet; a total below 0.01 ha, so the shares pass 100 and one
        // overflows its field.
        Report("SharesAbove100", "tiny_feet", {"sites.dat"}, "f\n"),
        // Areas too wide for "####.##" by more than four places.
        Report("AreaInExponentForm", "huge", {"sites.dat"}, "M\n"),
        // A missing input file answered again.
        Report("MissingInputAnswered", "metres", {}, "none.dat\nx.rep\nsites.dat\nM\n", "x.rep"),
        // 99 sites at map magnitudes with fractions, 320 years: every value
        // from the exact model.
        Report("MapFeet", "map_feet", {"sites.dat"}, "F\n"),
        Report("MapMetres", "map_metres", {"sites.dat"}, "M\n"),
        // The first line cannot be read: no other name can mend that.
        Error("EmptySiteFile", "", "M\n", "Input past end of file", 210),
        // The site list runs to the end of the file: the unit prompt comes
        // back once, then the next read fails again.
        Error("NoSeparator", "0 0\r\n10 0\r\n", "M\nM\n", "Input past end of file", 210),
        // A total of 0: the first share fails after the year and its area
        // are written; after the unit prompt the file has no line left.
        Error("ZeroTotal", "0 0\r\n100 0\r\n\r\n1990 1 0\r\n", "M\nm\n", "Input past end of file", 210,
              "TOTAL AREA =    0.00\r\n\r\n" + kHead + "1990   0.10"),
        // ... and when the remaining records hold an empty line, the flow
        // reaches the report's open again, where its channel is still open.
        Error("ZeroTotalThenAnotherSiteList", "0 0\r\n100 0\r\n\r\n1990 0 0\r\n1991 0 1\r\n\r\n1992 1 1\r\n",
              "M\nm\n", "File already open", 210, "TOTAL AREA =    0.00\r\n\r\n" + kHead + "1990   0.00"),
        // The answers run out at the unit prompt repeated after the error.
        Error("AnswersEndAtTheUnitPrompt", "0 0\r\n10 0\r\n", "M\n", "Input past end of file", 150)),
    CaseName);

}  // namespace
}  // namespace testing_support
