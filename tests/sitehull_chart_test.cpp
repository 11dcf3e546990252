// `sitehull chart` drawn by a real renderer at every record length from one
// year to ten thousand: the picture renders and is not blank, its year
// labels never overlap and stay inside it, every year with an area has its
// bar, and --years draws the records of a range.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "tests/sitehull_render.hpp"

namespace {

using ::testing::HasSubstr;
using testing_support::GeneratedFile;
using testing_support::GenerateSiteFile;
using testing_support::GroupTexts;
using testing_support::RunSitehull;
using testing_support::ScratchDir;

struct Record {
  std::string label;
  int years;  // 0: the bundled example
};

void PrintTo(const Record& record, std::ostream* out) { *out << record.label; }

std::string SiteFile(const Record& record) {
  if (record.years == 0) return testing_support::ExampleSites();
  return GenerateSiteFile(GeneratedFile{static_cast<unsigned>(record.years), 40, record.years, 2100000, 650000,
                                        30000, record.years % 2 == 0});
}

// The width the label takes at most: DejaVu Sans and Arial give digits and
// lower-case letters less than 0.64 em.
double LabelWidth(const testing_support::PictureText& label) { return label.content.size() * 11 * 0.64; }

double PictureWidth(const std::string& svg) { return std::stod(svg.substr(svg.find(" width=\"") + 8)); }

// The bars of the areas: one "M x y V top H right V y z" each; their tops.
std::vector<double> BarTops(const std::string& svg) {
  const std::regex bar(R"(M[-0-9.]+ [-0-9.]+V([-0-9.]+)H)");
  const auto marked = svg.find(" class=\"area-bars\"");
  if (marked == std::string::npos) return {};
  const auto start = svg.rfind("<path d=\"", marked);
  const std::string path = svg.substr(start, marked - start);
  std::vector<double> tops;
  for (auto it = std::sregex_iterator(path.begin(), path.end(), bar); it != std::sregex_iterator(); ++it) {
    tops.push_back(std::stod((*it)[1]));
  }
  return tops;
}

class SitehullChart : public ::testing::TestWithParam<Record> {};

TEST_P(SitehullChart, RendersWithLabelsApart) {
  ScratchDir dir;
  dir.Write("sites.dat", SiteFile(GetParam()));
  const auto made = RunSitehull({"chart", "sites.dat", "-o", "chart.svg"}, dir.path());
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_GT(testing_support::RenderedSpread(dir, "chart.svg"), 5.0);
  const std::string svg = dir.Read("chart.svg");
  const auto rows = testing_support::TableRows(dir, "sites.dat");
  const std::size_t years = rows.size() - 1;
  EXPECT_THAT(svg, HasSubstr(">sites.dat: " + std::to_string(years) + (years == 1 ? " year record<" : " year records<")));

  const auto labels = GroupTexts(svg, "year-labels");
  ASSERT_GE(labels.size(), std::min<std::size_t>(years, 4));
  const double width = PictureWidth(svg);
  double free_from = 0;
  for (const auto& label : labels) {
    const double half = LabelWidth(label) / 2;
    EXPECT_GE(label.x - half, free_from) << label.content;
    EXPECT_LE(label.x + half, width) << label.content;
    free_from = label.x + half;
  }
  // Labels name records in order: the first label is the first year.
  EXPECT_EQ(labels.front().content, rows[1][0]);
}

INSTANTIATE_TEST_SUITE_P(Lengths, SitehullChart,
                         ::testing::Values(Record{"Example", 0}, Record{"OneYear", 1}, Record{"Years350", 350},
                                           Record{"Years1200", 1200}, Record{"Years5000", 5000},
                                           Record{"Years10000", 10000}),
                         [](const auto& info) { return info.param.label; });

// The example has few enough years for a bar each: every year with an area
// has one, and the tallest is the year of the largest area.
TEST(SitehullChartValues, DrawsABarForEveryYearWithAnArea) {
  ScratchDir dir;
  dir.Write("sites.dat", testing_support::ExampleSites());
  ASSERT_EQ(RunSitehull({"chart", "sites.dat", "-o", "chart.svg"}, dir.path()).status, 0);
  const auto tops = BarTops(dir.Read("chart.svg"));
  const auto rows = testing_support::TableRows(dir, "sites.dat");
  std::vector<double> areas;
  for (std::size_t i = 1; i < rows.size(); ++i) {
    if (std::stod(rows[i][2]) > 0) areas.push_back(std::stod(rows[i][2]));
  }
  ASSERT_EQ(tops.size(), areas.size());
  EXPECT_EQ(std::min_element(tops.begin(), tops.end()) - tops.begin(),
            std::max_element(areas.begin(), areas.end()) - areas.begin());
}

// The true hull's area beside the legacy one: a dashed step line on the
// area axis, one step a year, that falls to 0 where a single site or a
// strip took its minimum.
TEST(SitehullChartValues, DrawsTheTrueArea) {
  ScratchDir dir;
  dir.Write("sites.dat", "0 0\r\n1000 0\r\n1000 1000\r\n0 1000\r\n\r\n1990 1 1 1 1\r\n1991 1 0 0 0\r\n");
  ASSERT_EQ(RunSitehull({"chart", "sites.dat", "-o", "chart.svg"}, dir.path()).status, 0);
  const std::string svg = dir.Read("chart.svg");
  EXPECT_THAT(svg, HasSubstr(">area of the true hull (exact, no minimum)<"));
  const auto marked = svg.find(" class=\"true-area\"");
  ASSERT_NE(marked, std::string::npos);
  const auto start = svg.rfind("<path d=\"", marked);
  const std::string line = svg.substr(start, marked - start);
  // One step a year: the square's true 22.96 acres above its legacy bar
  // (a triangle: the wrapping lost a corner), then the single site's true
  // 0 on the axis, under its legacy acre.
  std::smatch step, bar;
  ASSERT_TRUE(std::regex_search(line, step, std::regex(R"(^<path d="M[-0-9.]+ ([-0-9.]+)H[-0-9.]+V([-0-9.]+)H[-0-9.]+"$)")))
      << line;
  const std::string bars = svg.substr(svg.rfind("<path d=\"", svg.find(" class=\"area-bars\"")));
  ASSERT_TRUE(std::regex_search(bars, bar, std::regex(R"(^<path d="M[-0-9.]+ ([-0-9.]+)V([-0-9.]+)H)")));
  const double base = std::stod(bar[1]), square_top = std::stod(bar[2]);
  EXPECT_LT(std::stod(step[1]), square_top - 50);
  EXPECT_NEAR(std::stod(step[2]), base, 0.05);
}

// --years keeps the records whose year field begins with a number in the
// range ("1957a" is 1957); a range that holds none is an error, a range
// that is no range is bad usage.
TEST(SitehullChartValues, DrawsTheYearsOfARange) {
  ScratchDir dir;
  dir.Write("sites.dat", SiteFile({"", 350}));
  const auto made = RunSitehull({"chart", "--years", "2000-2099", "sites.dat", "-o", "chart.svg"}, dir.path());
  ASSERT_EQ(made.status, 0) << made.err;
  const std::string svg = dir.Read("chart.svg");
  EXPECT_THAT(svg, HasSubstr(">sites.dat: 100 year records<"));
  const auto labels = GroupTexts(svg, "year-labels");
  ASSERT_FALSE(labels.empty());
  EXPECT_EQ(labels.front().content, "2000");
  EXPECT_LE(std::stoi(labels.back().content), 2099);
  EXPECT_GT(testing_support::RenderedSpread(dir, "chart.svg"), 5.0);

  const auto none = RunSitehull({"chart", "--quiet", "--years", "3000-3100", "sites.dat"}, dir.path());
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.err, "sitehull: sites.dat: no year record in 3000-3100\n");
  for (const std::string bad : {"1990-1980", "19x0", "1990-", ""}) {
    EXPECT_EQ(RunSitehull({"chart", "--years", bad, "sites.dat"}, dir.path()).status, 2) << bad;
  }
}

}  // namespace
