// `sitehull table` against the two programs: the same site files through
// PATCHSUM, HULREP (feet and metres) and sitehull with the matching rules.
// Every year's fires, area and share from sitehull, written the way each
// program writes its report, give that report byte for byte; the CSV and the
// JSON hold the same values; and both equal, bit for bit, the values of the
// shared reader and core evaluated in this process.
#include <gtest/gtest.h>

#include <charconv>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/sitefile.hpp"
#include "hulrep/report.hpp"
#include "patchsum/report.hpp"
#include "sitehull/files.hpp"
#include "sitehull/rules.hpp"
#include "tests/memory_target.hpp"
#include "tests/sitehull_support.hpp"
#include "textio/files/files.hpp"
#include "textio/format/parsenumber.hpp"
#include "textio/format/print.hpp"

namespace {

using testing_support::GeneratedFile;
using testing_support::ReadFixture;
using testing_support::RunProgram;
using testing_support::RunSitehull;
using testing_support::ScratchDir;
using textio::ItemEnd;
using textio::Print;

// JSON numbers read straight into float, so no double rounding comes between.
using FloatJson = nlohmann::basic_json<std::map, std::vector, std::string, bool, std::int64_t, std::uint64_t, float>;

struct Row {
  std::string year;
  int fires;
  float area;
  float share;
  std::string rule;
  int vertices;
  double exact_area;
  int exact_vertices;
  bool legacy_hull_differs;
  friend bool operator==(const Row&, const Row&) = default;
};

std::string Bits(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%a", static_cast<double>(value));
  return text;
}

float ParseFloat(const std::string& text) {
  float value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  EXPECT_TRUE(result.ec == std::errc() && result.ptr == text.data() + text.size()) << text;
  return value;
}

// The rows of the CSV: fields split at commas, a quoted field unquoted.
std::vector<Row> ParseCsv(const std::string& csv) {
  std::vector<Row> rows;
  std::size_t at = csv.find("\r\n");
  EXPECT_EQ(csv.substr(0, at), "year,fires,area,share,rule,vertices,exact_area,exact_vertices,legacy_hull_differs");
  for (at += 2; at < csv.size();) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (; at < csv.size(); ++at) {
      const char c = csv[at];
      if (quoted) {
        if (c == '"' && at + 1 < csv.size() && csv[at + 1] == '"') {
          fields.back() += '"';
          ++at;
        } else if (c == '"') {
          quoted = false;
        } else {
          fields.back() += c;
        }
      } else if (c == '"') {
        quoted = true;
      } else if (c == ',') {
        fields.emplace_back();
      } else if (c == '\r' && csv.compare(at, 2, "\r\n") == 0) {
        at += 2;
        break;
      } else {
        fields.back() += c;
      }
    }
    EXPECT_EQ(fields.size(), 9u);
    fields.resize(9);
    EXPECT_TRUE(fields[8] == "true" || fields[8] == "false") << fields[8];
    rows.push_back(Row{fields[0], std::stoi(fields[1]), ParseFloat(fields[2]), ParseFloat(fields[3]), fields[4],
                       std::stoi(fields[5]), std::stod(fields[6]), std::stoi(fields[7]), fields[8] == "true"});
  }
  return rows;
}

struct Table {
  float total_area = 0;
  std::vector<Row> rows;
};

Table ParseJson(const std::string& text) {
  const FloatJson json = FloatJson::parse(text);
  const nlohmann::json doubles = nlohmann::json::parse(text);  // for the doubles
  EXPECT_EQ(json.at("coordinate_unit").get<std::string>() + " " + json.at("area_unit").get<std::string>() + " " +
                json.at("share_unit").get<std::string>(),
            json.at("rules") == "patchsum" ? "feet acres fraction" : json.at("coordinate_unit") == "feet"
                                                                         ? "feet hectares percent"
                                                                         : "metres hectares percent");
  Table table{json.at("total_area").get<float>(), {}};
  for (std::size_t i = 0; i < json.at("years").size(); ++i) {
    const FloatJson& year = json.at("years").at(i);
    table.rows.push_back(Row{year.at("year"), year.at("fires"), year.at("area").get<float>(),
                             year.at("share").get<float>(), year.at("rule"), year.at("vertices"),
                             doubles.at("years").at(i).at("exact_area").get<double>(), year.at("exact_vertices"),
                             year.at("legacy_hull_differs")});
  }
  return table;
}

// The reports as the programs lay them out, from sitehull's values (line
// ends as "\n"); each year line written here, with sitehull's share rather
// than one computed again.
std::string PatchsumReport(const Table& table) {
  textio::testing::MemoryTarget report;
  patchsum::WriteReportHead(report, table.total_area);
  for (const Row& row : table.rows) {
    Print(report)
        .Text(row.year, ItemEnd::kZone)
        .Single(row.area, ItemEnd::kZone)
        .Single(row.share, ItemEnd::kZone)
        .Integer(static_cast<textio::INTEGER>(row.fires), ItemEnd::kLine);
  }
  return report.text();
}

std::string HulrepReport(const Table& table) {
  textio::testing::MemoryTarget report;
  Print(report).Using("TOTAL AREA = ####.##").Single(table.total_area, ItemEnd::kLine);
  Print(report).Text("", ItemEnd::kLine);
  Print(report).Text("YEAR   AREA  AREA% #FIRES", ItemEnd::kLine);
  for (const Row& row : table.rows) {
    const float year = textio::Store(textio::Ext(textio::ParseNumber(row.year)));
    Print(report).Using("####").Single(year, ItemEnd::kJoined);
    Print(report).Using("####.##").Single(row.area, ItemEnd::kJoined);
    Print(report).Using("####.##").Single(row.share, ItemEnd::kJoined);
    Print(report).Using("###").Integer(static_cast<textio::INTEGER>(row.fires), ItemEnd::kLine);
  }
  return report.text();
}

std::string WithoutCarriageReturns(std::string text) {
  std::erase(text, '\r');
  return text;
}

// The same file read and evaluated here through the shared reader and core.
Table EvaluatedHere(const std::string& path, const sitehull::Rules& rules) {
  constexpr int kChannel = 7;
  sitehull::OpenSiteFile(path, kChannel);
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
  std::ifstream example(std::string(SITEHULL_SOURCE_DIR) + "/examples/sites.dat", std::ios::binary);
  files.push_back({"example", std::string(std::istreambuf_iterator<char>(example), {})});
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
// point inside: none, one site, a strip, a hull, a hull raised to its
// minimum (three sites on a line, the leftmost first: one vertex), and an
// interior point left off the hull. The square's corner (1000, 0) lies level
// with the start and is passed over, so its hull has three vertices.
TEST(SitehullTable, NamesTheRuleAndCountsTheHullsVertices) {
  ScratchDir dir;
  dir.Write("sites.dat",
            "0 0\r\n1000 0\r\n1000 1000\r\n0 1000\r\n500 500\r\n500 0\r\n\r\n"
            "1 0 0 0 0 0 0\r\n2 1 0 0 0 0 0\r\n3 1 1 0 0 0 0\r\n4 1 1 1 1 0 0\r\n"
            "5 1 1 0 0 0 1\r\n6 1 1 1 1 1 0\r\n");
  const auto result = RunSitehull({"table", "sites.dat"}, dir.path());
  ASSERT_EQ(result.status, 0) << result.err;
  std::vector<std::pair<std::string, int>> rules;
  for (const Row& row : ParseCsv(result.out)) rules.emplace_back(row.rule, row.vertices);
  const std::vector<std::pair<std::string, int>> expected{
      {"none", 0}, {"single", 1}, {"strip", 2}, {"hull", 3}, {"hull-minimum", 1}, {"hull", 3}};
  EXPECT_EQ(rules, expected);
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

}  // namespace
