// `sitehull check` on the slips that read as valid site files: each slip a
// byte away from a clean file (the byte-order mark is three), with the line
// that check gives for it and its exit status; the clean file gives none.
// The other commands give the same findings as warnings and their numbers
// as they were; the legacy numbers that are not the true ones (a vertex
// lost to a tie, coordinates too large for 32-bit values) are findings too.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/sitehull_support.hpp"

namespace {

using ::testing::HasSubstr;
using testing_support::RunSitehull;
using testing_support::ScratchDir;

// Six sites, then five year records, every line ended CR LF.
const std::string kSites = "0 0\r\n3000 10\r\n2500 3000\r\n-500 2000\r\n1000 1000\r\n1000 1001\r\n";
const std::string kYears =
    "1990 1 1 1 1 0 0\r\n1991 0 1 0 0 0 1\r\n1992 1 0 1 0 0 0\r\n1993 0 0 0 0 0 0\r\n1994 1 1 1 0 1 1\r\n";
const std::string kClean = kSites + "\r\n" + kYears;

// `text` with `from` (which it holds once) replaced by `to`.
std::string With(const std::string& text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  EXPECT_EQ(text.find(from, at + 1), std::string::npos) << from;
  return text.substr(0, at) + to + text.substr(at + from.size());
}

struct SlipCase {
  std::string label;
  std::string file;
  std::vector<std::string> lines;  // check's output, after "s.dat:"
  int status;
  bool evaluates = true;  // whether the other commands can give numbers for it
  friend void PrintTo(const SlipCase& c, std::ostream* os) { *os << c.label; }
};

class SitehullCheck : public ::testing::TestWithParam<SlipCase> {};

TEST_P(SitehullCheck, TellsTheSlipAndWarnsBesideTheNumbers) {
  const SlipCase& c = GetParam();
  ScratchDir dir;
  dir.Write("s.dat", c.file);
  const auto check = RunSitehull({"check", "s.dat"}, dir.path());
  std::string expected, warnings;
  for (const std::string& line : c.lines) {
    expected += "s.dat:" + line + "\n";
    warnings += "sitehull: warning: s.dat:" + line + "\n";
  }
  EXPECT_EQ(check.out, expected);
  EXPECT_EQ(check.status, c.status);
  if (!c.evaluates) return;  // its last line is the fault that every command reports

  // The table beside the same findings as warnings, its numbers as they
  // are without them.
  const auto table = RunSitehull({"table", "s.dat"}, dir.path());
  const auto quiet = RunSitehull({"table", "--quiet", "s.dat"}, dir.path());
  EXPECT_EQ(table.status, 0);
  EXPECT_EQ(table.err, warnings);
  EXPECT_EQ(quiet.err, "");
  EXPECT_EQ(table.out, quiet.out);
}

INSTANTIATE_TEST_SUITE_P(
    Slips, SitehullCheck,
    ::testing::Values(
        SlipCase{"Clean", kClean, {}, 0},
        SlipCase{"ByteOrderMark", "\xEF\xBB\xBF" + kClean,
                 {"1: the file starts with a UTF-8 byte-order mark, which the first site's x is read with; save "
                  "the file as plain text without the mark"},
                 1},
        SlipCase{"BlankSeparator", kSites + " \r\n" + kYears,
                 {"7: a line of blanks in the site list is read as site 7 and does not end the list; make the "
                  "line empty if it is to end the site list, or remove it",
                  "12: the file ends inside the site list (an empty line must end it); no numbers can be given "
                  "for the file"},
                 1, false},
        SlipCase{"TabInASite", With(kClean, "2500 3000", "2500\t3000"),
                 {"3: a tab in site 3's line does not separate its coordinates: \"2500\\t3000\" is read as other "
                  "numbers; separate the coordinates with blanks, and write decimals with a point"},
                 1},
        SlipCase{"CommaInASite", With(kClean, "2500 3000", "2500,3000"),
                 {"3: a comma in site 3's line does not separate its coordinates: \"2500,3000\" is read as other "
                  "numbers; separate the coordinates with blanks, and write decimals with a point"},
                 1},
        SlipCase{"NotANumber", With(kClean, "-500 2000", "-500 2000a"),
                 {"4: site 4's line \"-500 2000a\" is not two numbers, x and y: its site is read as other numbers; "
                  "write the site's x and y as two numbers separated by blanks"},
                 1},
        SlipCase{"FewerFlags", With(kClean, "1991 0 1 0 0 0 1", "1991 0 1 0 0 01"),
                 {"9: year record 1991 has 5 flags for 6 sites: the last site's flag is an earlier line's; give "
                  "every site a flag, 0 or 1",
                  "9: year record 1991: the flag of site 5 is \"01\", which does not flag it (only 1 does); write "
                  "each flag as 0 or 1"},
                 1},
        // A line that ends in a blank has an empty last field: the last
        // site's flag, which flags nothing.
        SlipCase{"TrailingBlankAsTheLastFlag", With(kClean, "1991 0 1 0 0 0 1", "1991 0 1 0 0 0 "),
                 {"9: year record 1991: the flag of site 6 is \"\", which does not flag it (only 1 does); write "
                  "each flag as 0 or 1"},
                 1},
        SlipCase{"MoreFlags", With(kClean, "1990 1", "19 90 1"),
                 {"8: year record 19 has 7 flags for 6 sites: the last one is ignored; remove the extra fields, "
                  "or add the sites they are meant for",
                  "8: year record 19: the flag of site 1 is \"90\", which does not flag it (only 1 does); write "
                  "each flag as 0 or 1"},
                 1},
        SlipCase{"BlanksAmongTheRecords", With(kClean, "1993 0 0 0 0 0 0\r\n", "1993 0 0 0 0 0 0\r\n \r\n"),
                 {"12: a line of blanks among the year records is read as a record without a year, with the flags "
                  "of the line before; remove the line, or give it its year and flags"},
                 1},
        SlipCase{"FlagNotZeroOrOne", With(kClean, "1992 1 0 1 0 0 0", "1992 1 0 1 0 0 O"),
                 {"10: year record 1992: the flag of site 6 is \"O\", which does not flag it (only 1 does); write "
                  "each flag as 0 or 1"},
                 1},
        SlipCase{"RepeatedSite", With(kClean, "1000 1001", "1000 1000"),
                 {"6: site 6 repeats site 5 (1000 1000); remove the repeat or correct its coordinates (the "
                  "wrapping's ties take repeats as vertices)"},
                 1},
        // Site 2 level with site 1 and right of it: the wrapping passes it over.
        SlipCase{"VertexLostToATie", With(kClean, "3000 10", "3000 0"),
                 {"8: year record 1990: the legacy hull loses 1 vertex to the wrapping's ties (3 vertices for the "
                  "true 4; area 74.6097 acres for the true 177.916); the area stays the programs' (it depends on "
                  "the order of the sites); exact_area is the true hull's",
                  "12: year record 1994: the legacy hull is another outline than the true hull (3 vertices for the "
                  "true 3; area 5.73921 acres for the true 103.306); the area stays the programs' (it depends on "
                  "the order of the sites); exact_area is the true hull's"},
                 1},
        // One CR more after the last site: the line ends CR CR LF, so an
        // empty line ends the site list there and the separator is a record.
        SlipCase{"CrCrLf", With(kClean, "1000 1001\r\n", "1000 1001\r\r\n"),
                 {"6: the line ends with CR CR LF, which reads as a line and an empty line after it; end every "
                  "line with one CR LF (sed -i 's/\\r*$/\\r/' s.dat)",
                  "8: 1 empty line among the year records is read as a record with the flags of the line before; "
                  "remove the empty lines between the year records"},
                 1},
        // The site list and the separator, then every line a year record.
        SlipCase{"LineFeedsAlone", "0 0\n3000 10\n2500 3000\n\n1990 1 1 1\n",
                 {"1: a line ends with a line feed alone; site files end their lines with CR LF (convert with: "
                  "unix2dos s.dat, or sed -i 's/\\r*$/\\r/' s.dat)"},
                 1, false}),
    [](const auto& info) { return info.param.label; });

// A whole file separated by commas reads as sites on one line: the commas
// are told before the fault they make.
TEST(SitehullCheck, TellsTheCommasBeforeTheFaultTheyMake) {
  ScratchDir dir;
  dir.Write("s.dat", "0,0\r\n3000,10\r\n2500,3000\r\n\r\n1990 1 1 1\r\n");
  const auto check = RunSitehull({"check", "s.dat"}, dir.path());
  EXPECT_EQ(check.status, 1);
  EXPECT_THAT(check.out, ::testing::StartsWith("s.dat:1: a comma in site 1's line"));
  EXPECT_THAT(check.out, HasSubstr("\ns.dat:3: a comma in site 3's line"));
  const auto table = RunSitehull({"table", "s.dat"}, dir.path());
  EXPECT_THAT(table.err, ::testing::StartsWith("sitehull: warning: s.dat:1: a comma in site 1's line"));
}

// The UTM square of side 1000 m: 87.552 ha where it is 100. With the false
// origin the finding suggests, the same square is exact and clean.
TEST(SitehullCheck, TellsTheFalseOriginForLargeCoordinates) {
  ScratchDir dir;
  dir.Write("utm.dat", "501000 4000000\r\n500000 4000000\r\n501000 4001000\r\n500000 4001000\r\n\r\n1990 1 1 1 1\r\n");
  dir.Write("local.dat", "1000 0\r\n0 0\r\n1000 1000\r\n0 1000\r\n\r\n1990 1 1 1 1\r\n");
  const std::vector<std::string> metres{"--rules", "hulrep", "--unit", "metres"};
  std::vector<std::string> args{"check", "utm.dat"};
  args.insert(args.end(), metres.begin(), metres.end());
  const auto utm = RunSitehull(args, dir.path());
  EXPECT_EQ(utm.out,
            "utm.dat:6: the coordinates are too large for the programs' 32-bit stored values: the legacy areas of "
            "1 year are more than 0.1 % off the exact ones (year record 1990 by 12.448 %); subtract a false origin "
            "such as x 500000, y 4000000 from every site, or read exact_area\n");
  EXPECT_EQ(utm.status, 1);
  args[1] = "local.dat";
  const auto local = RunSitehull(args, dir.path());
  EXPECT_EQ(local.out, "");
  EXPECT_EQ(local.status, 0);
}

// A total of 0 (all sites on one line) leaves every share empty, with one
// warning; the areas are all there and the run succeeds.
TEST(SitehullCheck, ZeroTotalLeavesTheSharesEmpty) {
  ScratchDir dir;
  dir.Write("s.dat", "0 0\r\n5 0\r\n9 0\r\n\r\n1990 1 1 0\r\n1991 1 1 1\r\n");
  const auto csv = RunSitehull({"table", "s.dat"}, dir.path());
  EXPECT_EQ(csv.status, 0);
  EXPECT_EQ(csv.out,
            "year,fires,area_acres,share_fraction,rule,vertices,exact_area,exact_vertices,legacy_hull_differs\r\n"
            "1990,2,1,,strip-minimum,2,0,2,false\r\n1991,3,1,,hull-minimum,1,0,2,true\r\n");
  EXPECT_THAT(csv.err, ::testing::StartsWith("sitehull: warning: s.dat:5: year record 1990 has no share: the total "
                                             "area is 0"));
  EXPECT_EQ(std::count(csv.err.begin(), csv.err.end(), '\n'), 2) << csv.err;  // and the wrapping's lost vertex
  const auto json = RunSitehull({"table", "--format", "json", "--quiet", "s.dat"}, dir.path());
  EXPECT_EQ(json.status, 0);
  EXPECT_EQ(json.err, "");
  EXPECT_THAT(json.out, HasSubstr("\"share_fraction\": null"));
}

// Past ten findings the warnings stop, with a count of the rest.
TEST(SitehullCheck, WarnsTenTimesThenCounts) {
  ScratchDir dir;
  std::string years;
  for (int i = 0; i < 14; ++i) years += std::to_string(1990 + i) + " 1 1\r\n";
  dir.Write("s.dat", "0 0\r\n10 1\r\n0 10\r\n\r\n" + years);
  const auto table = RunSitehull({"table", "s.dat"}, dir.path());
  EXPECT_EQ(table.status, 0);
  EXPECT_EQ(std::count(table.err.begin(), table.err.end(), '\n'), 11) << table.err;
  EXPECT_THAT(table.err, ::testing::EndsWith("sitehull: warning: 4 more findings (sitehull check lists them all)\n"));
  const auto check = RunSitehull({"check", "s.dat"}, dir.path());
  EXPECT_EQ(std::count(check.out.begin(), check.out.end(), '\n'), 14);
}

}  // namespace
