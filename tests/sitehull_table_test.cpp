// `sitehull table` against the two programs: the same site files through
// PATCHSUM, HULREP (feet and metres) and sitehull with the matching rules.
// Every year's fires, area and share from sitehull, written the way each
// program writes its report, give that report byte for byte; the CSV and the
// JSON hold the same values; and both equal, bit for bit, the values of the
// shared reader and core evaluated in this process.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <charconv>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "core/sitefile.hpp"
#include "hulrep/report.hpp"
#include "patchsum/report.hpp"
#include "sitehull/files.hpp"
#include "sitehull/rules.hpp"
#include "tests/memory_target.hpp"
#include "tests/sitehull_reports.hpp"
#include "tests/sitehull_support.hpp"
#include "textio/files/files.hpp"
#include "textio/format/parsenumber.hpp"
#include "textio/format/print.hpp"

namespace {

using testing_support::Bits;
using testing_support::GeneratedFile;
using testing_support::HulrepReport;
using testing_support::ParseCsv;
using testing_support::ParseJson;
using testing_support::PatchsumReport;
using testing_support::Row;
using testing_support::Table;
using testing_support::WithoutCarriageReturns;
using testing_support::ReadFixture;
using testing_support::RunProgram;
using testing_support::RunSitehull;
using testing_support::ScratchDir;

// The same file read and evaluated here through the shared reader and core.
Table EvaluatedHere(const std::string& path, const sitehull::Rules& rules) {
  constexpr int kChannel = 7;
  ::close(sitehull::OpenSiteFile(path, kChannel).fd);
  core::SiteData data(kChannel);
  core::ReadFirstLine(data);
  core::ReadSites(data);
  core::ComputeTotalArea(data, rules.params);
  Table table{data.total_area, {}};
  core::YearResult year;
  while (core::EvaluateNextYear(data, rules.params, year)) {
    const float share = rules.set == sitehull::RuleSet::kPatchsum
                            ? patchsum::ShareOfTotal(year.area, data.total_area)
                            : hulrep::ShareOfTotal(year.area, data.total_area);
    table.rows.push_back(Row{std::string(year.field1), year.k, year.area, share, "", 0, 0, 0, false});
  }
  textio::CloseFiles({kChannel});
  return table;
}

struct SiteFile {
  std::string label;
  std::string text;
};

std::vector<SiteFile> SiteFiles() {
  std::vector<SiteFile> files{
      {"worked", ReadFixture("patchsum/worked.sites")},
      {"text_years", ReadFixture("patchsum/text_years.sites")},
      {"metres", ReadFixture("hulrep/metres.sites")},
      {"tiny_feet", ReadFixture("hulrep/tiny_feet.sites")},
      {"huge", ReadFixture("hulrep/huge.sites")},
  };
  files.push_back({"example", testing_support::SourceFile("examples/sites.dat")});
  const GeneratedFile generated[] = {
      {1, 99, 80, 2100000, 650000, 90000, false},   // state-plane feet, wide
      {2, 99, 80, 2100000, 650000, 90000, true},    // the same, four clusters
      {3, 40, 60, 500000, 4000000, 12000, false},   // UTM metres
      {4, 6, 40, 1500.25, -800.5, 3000, false},     // a few sites near the origin
      {5, 3, 20, 712000, 4300000, 900, true},       // three sites
  };
  for (const GeneratedFile& file : generated) {
    files.push_back({"generated" + std::to_string(file.seed), testing_support::GenerateSiteFile(file)});
  }
  return files;
}

struct RuleCase {
  std::string label;
  std::vector<std::string> options;  // sitehull's
  std::string program;
  std::string answers;  // on the program's standard input
  std::string report;
  sitehull::Rules rules;
  friend void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.label; }
};

class SitehullTable : public ::testing::TestWithParam<RuleCase> {};

TEST_P(SitehullTable, GivesTheProgramsNumbers) {
  const RuleCase& c = GetParam();
  for (const SiteFile& file : SiteFiles()) {
    SCOPED_TRACE(file.label);
    ScratchDir dir;
    dir.Write("sites.dat", file.text);
    const auto program = RunProgram(testing_support::BuiltProgram(c.program), {"sites.dat"}, dir.path(), c.answers);
    ASSERT_EQ(program.status, 0) << program.out;

    std::vector<std::string> args{"table", "sites.dat", "--format", "json"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const auto json = RunSitehull(args, dir.path());
    ASSERT_EQ(json.status, 0) << json.err;
    const Table table = ParseJson(json.out);

    args[3] = "csv";
    const auto csv = RunSitehull(args, dir.path());
    ASSERT_EQ(csv.status, 0) << csv.err;
    const std::vector<Row> rows = ParseCsv(csv.out);
    EXPECT_EQ(rows, table.rows);  // JSON reads -0 as the integer 0: equal, not the same bits

    const std::string expected = WithoutCarriageReturns(dir.Read(c.report));
    EXPECT_EQ(c.program == "patchsum/patchsum" ? PatchsumReport(table) : HulrepReport(table), expected);

    const Table here = EvaluatedHere((dir.path() / "sites.dat").string(), c.rules);
    EXPECT_EQ(Bits(table.total_area), Bits(here.total_area));
    ASSERT_EQ(rows.size(), here.rows.size());
    for (std::size_t i = 0; i < here.rows.size(); ++i) {
      EXPECT_EQ(rows[i].year, here.rows[i].year);
      EXPECT_EQ(rows[i].fires, here.rows[i].fires);
      EXPECT_EQ(Bits(rows[i].area), Bits(here.rows[i].area)) << rows[i].year;
      EXPECT_EQ(Bits(rows[i].share), Bits(here.rows[i].share)) << rows[i].year;
    }
  }
}

using sitehull::MakeRules;
using sitehull::RuleSet;
using sitehull::Unit;

INSTANTIATE_TEST_SUITE_P(
    BothRuleSets, SitehullTable,
    ::testing::Values(
        RuleCase{"Patchsum", {}, "patchsum/patchsum", "", "PATCHSUM.DAT", MakeRules(RuleSet::kPatchsum, Unit::kFeet)},
        RuleCase{"HulrepFeet", {"--rules", "hulrep", "--unit", "feet"}, "hulrep/hulrep", "F\n", "HULREP.DAT",
                 MakeRules(RuleSet::kHulrep, Unit::kFeet)},
        RuleCase{"HulrepMetres", {"--rules", "hulrep", "--unit", "metres"}, "hulrep/hulrep", "M\n", "HULREP.DAT",
                 MakeRules(RuleSet::kHulrep, Unit::kMetres)}),
    [](const auto& info) { return info.param.label; });

// The rule and the vertex count of each kind of year, on a square with a
// point inside: none, one site, a strip (1000 units: below PATCHSUM's acre,
// so raised, above HULREP's 0.1 ha of metres, so kept), a hull, a hull
// raised to its minimum (three sites on a line, the leftmost first: one
// vertex), and an interior point left off the hull. The square's corner
// (1000, 0) lies level with the start and is passed over, so its hull has
// three vertices.
TEST(SitehullTable, NamesTheRuleAndCountsTheHullsVertices) {
  ScratchDir dir;
  dir.Write("sites.dat",
            "0 0\r\n1000 0\r\n1000 1000\r\n0 1000\r\n500 500\r\n500 0\r\n\r\n"
            "1 0 0 0 0 0 0\r\n2 1 0 0 0 0 0\r\n3 1 1 0 0 0 0\r\n4 1 1 1 1 0 0\r\n"
            "5 1 1 0 0 0 1\r\n6 1 1 1 1 1 0\r\n");
  const struct {
    std::vector<std::string> options;
    std::string strip;
  } cases[] = {{{}, "strip-minimum"}, {{"--rules", "hulrep", "--unit", "metres"}, "strip"}};
  for (const auto& c : cases) {
    std::vector<std::string> args{"table", "sites.dat"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const auto result = RunSitehull(args, dir.path());
    ASSERT_EQ(result.status, 0) << result.err;
    std::vector<std::pair<std::string, int>> rules;
    for (const Row& row : ParseCsv(result.out)) rules.emplace_back(row.rule, row.vertices);
    const std::vector<std::pair<std::string, int>> expected{
        {"none", 0}, {"single", 1}, {c.strip, 2}, {"hull", 3}, {"hull-minimum", 1}, {"hull", 3}};
    EXPECT_EQ(rules, expected);
  }
}

// A year field with a comma or a quote is one quoted CSV field, and a JSON
// string that reads back as the same text.
TEST(SitehullTable, QuotesYearFieldsThatNeedIt) {
  ScratchDir dir;
  dir.Write("sites.dat", "0 0\r\n10 1\r\n0 10\r\n\r\n19,90 1 1 1\r\n\"85\" 1 0 0\r\n");
  const auto result = RunSitehull({"table", "sites.dat"}, dir.path());
  ASSERT_EQ(result.status, 0) << result.err;
  const std::vector<Row> rows = ParseCsv(result.out);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].year, "19,90");
  EXPECT_EQ(rows[1].year, "\"85\"");
  EXPECT_NE(result.out.find("\r\n\"19,90\",3,"), std::string::npos) << result.out;
  const auto json = RunSitehull({"table", "sites.dat", "--format", "json"}, dir.path());
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_EQ(ParseJson(json.out).rows, rows);
}

// A site file of more sites than the programs hold (their limits are 99
// sites and 100 fields) is evaluated whole: the flags beyond field 100 are
// read, and a short record inherits them. Its sites 100 to 150 alone give
// the year of exactly those sites in a file of its own.
TEST(SitehullTable, ReadsASiteFileOfAnyNumberOfSites) {
  std::mt19937 random(11);
  std::uniform_real_distribution<double> place(0, 40000);
  std::vector<std::string> sites;
  char text[64];
  for (int i = 0; i < 150; ++i) {
    std::snprintf(text, sizeof text, "%.2f %.2f\r\n", 500000 + place(random), 4000000 + place(random));
    sites.emplace_back(text);
  }
  const auto flags = [](int zeros, int ones) {
    std::string line;
    for (int i = 0; i < zeros + ones; ++i) line += i < zeros ? " 0" : " 1";
    return line;
  };
  std::string all, last;
  for (int i = 0; i < 150; ++i) (i < 99 ? all : last) += sites[static_cast<std::size_t>(i)];
  ScratchDir dir;
  dir.Write("many.dat", all + last + "\r\n1990" + flags(99, 51) + "\r\n1991" + flags(0, 150) + "\r\n1992 1 0 1\r\n");
  dir.Write("last.dat", last + "\r\n1990" + flags(0, 51) + "\r\n");
  const auto many = RunSitehull({"table", "many.dat"}, dir.path());
  const auto alone = RunSitehull({"table", "last.dat"}, dir.path());
  ASSERT_EQ(many.status, 0) << many.err;
  ASSERT_EQ(alone.status, 0) << alone.err;
  const std::vector<Row> rows = ParseCsv(many.out);
  ASSERT_EQ(rows.size(), 3u);
  Row year = rows[0];
  year.share = ParseCsv(alone.out).at(0).share;  // a share of another total
  EXPECT_EQ(year, ParseCsv(alone.out).at(0));
  EXPECT_EQ(rows[0].fires, 51);
  EXPECT_EQ(rows[1].fires, 150);
  EXPECT_EQ(rows[1].share, 1.0f);
  EXPECT_EQ(rows[2].fires, 149);  // site 2 unflagged, sites 4 to 150 inherited
}

}  // namespace
