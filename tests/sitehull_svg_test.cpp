// `sitehull svg` drawn by a real renderer: xmllint finds the picture
// well-formed, rsvg-convert turns it into a PNG, and the PNG is not blank
// (GDAL's statistics of its bands). The maps keep the plane's aspect ratio,
// every year has its labelled panel, and a chosen year is drawn alone.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/sitehull_render.hpp"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testing_support::RunProgram;
using testing_support::RunSitehull;
using testing_support::ExampleSites;
using testing_support::RenderedSpread;
using testing_support::ScratchDir;

// The number in the attribute `name`="..." after `from`.
double Attribute(const std::string& svg, std::size_t from, const std::string& name) {
  const auto at = svg.find(" " + name + "=\"", from);
  return at == std::string::npos ? 0 : std::stod(svg.substr(at + name.size() + 3));
}

// The width over the height of the first map (its frame rectangle).
double MapAspect(const std::string& svg) {
  const auto frame = svg.rfind("<rect ", svg.find("fill=\"#fbfaf7\""));
  if (frame == std::string::npos) return 0;
  return Attribute(svg, frame, "width") / Attribute(svg, frame, "height");
}

TEST(SitehullSvg, DrawsTheExampleWithAPanelPerYear) {
  ScratchDir dir;
  dir.Write("sites.dat", ExampleSites());
  const auto made = RunSitehull({"svg", "sites.dat", "-o", "sites.svg"}, dir.path());
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_GT(RenderedSpread(dir, "sites.svg"), 5.0);
  const std::string svg = dir.Read("sites.svg");
  const auto table = RunSitehull({"table", "sites.dat"}, dir.path());
  // One label per year record: "YEAR  N fires".
  std::istringstream rows(table.out);
  std::string row;
  std::getline(rows, row);  // the header
  int years = 0;
  for (; std::getline(rows, row); ++years) {
    std::istringstream fields(row);
    std::string year, fires;
    std::getline(fields, year, ',');
    std::getline(fields, fires, ',');
    EXPECT_THAT(svg, HasSubstr(">" + year + "  " + fires + (fires == "1" ? " fire<" : " fires<")));
  }
  EXPECT_EQ(years, 33);
}

// Sites over 4000 by 1000 feet give maps four times as wide as high.
TEST(SitehullSvg, KeepsTheTrueAspectRatio) {
  ScratchDir dir;
  dir.Write("sites.dat", "0 0\r\n4000 0\r\n4000 1000\r\n0 1000\r\n\r\n1990 1 1 1 1\r\n1991 0 1 1 0\r\n");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"svg", "sites.dat", "-o", "all.svg"}, {"svg", "sites.dat", "--year", "1991", "-o", "all.svg"}}) {
    const auto made = RunSitehull(args, dir.path());
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_NEAR(MapAspect(dir.Read("all.svg")), 4.0, 0.01);
    EXPECT_GT(RenderedSpread(dir, "all.svg"), 1.0);
  }
}

// One year alone: its label and no other year's.
TEST(SitehullSvg, DrawsAChosenYearAlone) {
  ScratchDir dir;
  dir.Write("sites.dat", ExampleSites());
  const auto made = RunSitehull({"svg", "sites.dat", "--year", "1990", "-o", "year.svg"}, dir.path());
  ASSERT_EQ(made.status, 0) << made.err;
  const std::string svg = dir.Read("year.svg");
  EXPECT_THAT(svg, HasSubstr(">1990: 4 fires, 1578.46 acres, 1.8% of the total<"));
  EXPECT_THAT(svg, Not(HasSubstr("1991")));
  EXPECT_GT(RenderedSpread(dir, "year.svg"), 5.0);
}

// Year fields with markup characters, control characters and bytes that are
// not UTF-8 still give a well-formed picture; sites along a thin strip still
// give a map of some width.
TEST(SitehullSvg, StaysWellFormedOnAnyYearField) {
  ScratchDir dir;
  dir.Write("sites.dat", "5 5\r\n0 0\r\n10 1\r\n\r\n<19&90> 1 1 1\r\n\x81\xff\x01\"'\xef\xbf\xbf 0 1 0\r\n");
  ASSERT_EQ(RunSitehull({"svg", "sites.dat", "-o", "odd.svg"}, dir.path()).status, 0);
  EXPECT_GT(RenderedSpread(dir, "odd.svg"), 1.0);
  EXPECT_THAT(dir.Read("odd.svg"), HasSubstr("&lt;19&amp;90&gt;"));
  dir.Write("thin.dat", "0 0\r\n1 2500\r\n0 5000\r\n\r\n1990 1 1 0\r\n");
  ASSERT_EQ(RunSitehull({"svg", "thin.dat", "-o", "thin.svg"}, dir.path()).status, 0);
  EXPECT_GT(MapAspect(dir.Read("thin.svg")), 0.05);
  EXPECT_GT(RenderedSpread(dir, "thin.svg"), 1.0);
}

// The year labels of a page's panels, in order: "YEAR  N fires".
std::vector<std::string> PanelYears(const std::string& svg) {
  const std::regex label(R"re(font-weight="bold">([^<]*)  [0-9]+ fires?</text>)re");
  std::vector<std::string> years;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), label); it != std::sregex_iterator(); ++it) {
    years.push_back((*it)[1]);
  }
  return years;
}

std::string Generated(int years, int sites = 40, bool clustered = false) {
  return testing_support::GenerateSiteFile(
      {static_cast<unsigned>(years), sites, years, 2100000, 650000, 30000, clustered});
}

struct PagedRecord {
  std::string label;
  int years;  // 0: the example
  std::vector<std::string> args;
  std::size_t per_page;
};

void PrintTo(const PagedRecord& record, std::ostream* out) { *out << record.label; }

class SitehullSvgPages : public ::testing::TestWithParam<PagedRecord> {};

// -o out.svg writes out.svg, out-2.svg, ...: together one panel per year
// record in file order, at most 100 a page, every page within what a
// renderer takes at its default scale (the first, a middle and the last
// page rendered).
TEST_P(SitehullSvgPages, SplitsTheRecordIntoPages) {
  const PagedRecord& record = GetParam();
  ScratchDir dir;
  dir.Write("sites.dat", record.years == 0 ? ExampleSites() : Generated(record.years));
  std::vector<std::string> args = {"svg", "--quiet", "sites.dat", "-o", "out.svg"};
  args.insert(args.end(), record.args.begin(), record.args.end());
  const auto made = RunSitehull(args, dir.path());
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(made.err, "");
  const auto rows = testing_support::TableRows(dir, "sites.dat");
  const std::size_t years = rows.size() - 1;
  const std::size_t pages = std::max<std::size_t>(1, (years + record.per_page - 1) / record.per_page);
  std::vector<std::string> drawn;
  for (std::size_t page = 1; page <= pages; ++page) {
    const std::string name = page == 1 ? "out.svg" : "out-" + std::to_string(page) + ".svg";
    const std::string svg = dir.Read(name);
    const auto on_page = PanelYears(svg);
    EXPECT_EQ(on_page.size(), std::min(record.per_page, years - drawn.size())) << name;
    drawn.insert(drawn.end(), on_page.begin(), on_page.end());
    if (page == 1 || page == pages || page == (pages + 1) / 2) {
      EXPECT_GT(RenderedSpread(dir, name), 5.0) << name;
    }
  }
  EXPECT_FALSE(dir.Exists("out-" + std::to_string(pages + 1) + ".svg"));
  ASSERT_EQ(drawn.size(), years);
  for (std::size_t i = 0; i < years; ++i) ASSERT_EQ(drawn[i], rows[i + 1][0]) << i;
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, SitehullSvgPages,
    ::testing::Values(PagedRecord{"Example", 0, {}, 100}, PagedRecord{"OneYear", 1, {}, 100},
                      PagedRecord{"Years350", 350, {}, 100}, PagedRecord{"Years1200", 1200, {}, 100},
                      PagedRecord{"Years5000", 5000, {}, 100},
                      // 7 columns: pages of 14 full rows.
                      PagedRecord{"SevenColumns", 350, {"--columns", "7"}, 98},
                      PagedRecord{"OneColumn", 350, {"--columns", "1"}, 100},
                      PagedRecord{"HundredColumns", 350, {"--columns", "100"}, 100}),
    [](const auto& info) { return info.param.label; });

// Standard output takes the first page, and standard error says how many
// there are; a range of years is drawn alone.
TEST(SitehullSvgPaging, StandardOutputTakesTheFirstPage) {
  ScratchDir dir;
  dir.Write("sites.dat", Generated(350));
  const auto whole = RunSitehull({"svg", "--quiet", "sites.dat"}, dir.path());
  ASSERT_EQ(whole.status, 0) << whole.err;
  EXPECT_EQ(PanelYears(whole.out).size(), 100u);
  EXPECT_EQ(whole.err,
            "sitehull: the picture has 4 pages of 100 year records; this output holds the first, and -o FILE.svg "
            "writes every page\n");
  const auto range = RunSitehull({"svg", "--quiet", "--years", "2000-2009", "sites.dat"}, dir.path());
  ASSERT_EQ(range.status, 0) << range.err;
  EXPECT_EQ(range.err, "");
  const auto years = PanelYears(range.out);
  ASSERT_EQ(years.size(), 10u);
  EXPECT_EQ(years.front(), "2000");
  EXPECT_EQ(years.back(), "2009");
  const auto none = RunSitehull({"svg", "--quiet", "--years", "1700-1800", "sites.dat"}, dir.path());
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.err, "sitehull: sites.dat: no year record in 1700-1800\n");
  for (const std::string bad : {"0", "101", "x", "-3", ""}) {
    EXPECT_EQ(RunSitehull({"svg", "--columns", bad, "sites.dat"}, dir.path()).status, 2) << bad;
  }
}

// A run that fails part way (a line ended by a line feed alone in record
// 250) replaces no page and leaves no temporary file.
TEST(SitehullSvgPaging, AFailedRunReplacesNoPage) {
  ScratchDir dir;
  std::string sites = Generated(350);
  std::size_t at = 0;
  for (int line = 0; line < 40 + 1 + 250; ++line) at = sites.find("\r\n", at) + 2;
  sites.replace(at - 2, 2, "\n");
  dir.Write("sites.dat", sites);
  dir.Write("out.svg", "old first page");
  dir.Write("out-2.svg", "old second page");
  const auto made = RunSitehull({"svg", "sites.dat", "-o", "out.svg"}, dir.path());
  EXPECT_EQ(made.status, 1);
  EXPECT_EQ(dir.Read("out.svg"), "old first page");
  EXPECT_EQ(dir.Read("out-2.svg"), "old second page");
  EXPECT_FALSE(dir.Exists("out-3.svg"));
  for (const std::string& name : dir.Names()) EXPECT_FALSE(name.starts_with(".sitehull-")) << name;
}

// The overview's site numbers: no two overlap and none covers a site; where
// sites crowd, numbers move aside with a leader or are left out, and the
// caption says how many.
TEST(SitehullSvgPaging, SiteNumbersNeverOverlap) {
  ScratchDir dir;
  for (const auto& [sites, clustered] : {std::pair{99, true}, std::pair{42, false}}) {
    dir.Write("sites.dat", sites == 42 ? ExampleSites() : Generated(3, sites, clustered));
    ASSERT_EQ(RunSitehull({"svg", "sites.dat", "-o", "out.svg"}, dir.path()).status, 0);
    const std::string svg = dir.Read("out.svg");
    const auto numbers = testing_support::GroupTexts(svg, "site-numbers");
    ASSERT_FALSE(numbers.empty());
    for (std::size_t i = 0; i < numbers.size(); ++i) {
      for (std::size_t j = i + 1; j < numbers.size(); ++j) {
        const auto& a = numbers[i];
        const auto& b = numbers[j];
        const bool apart = a.x + a.content.size() * 6.4 <= b.x || b.x + b.content.size() * 6.4 <= a.x ||
                           a.y <= b.y - 8 || b.y <= a.y - 8;
        EXPECT_TRUE(apart) << a.content << " and " << b.content;
      }
    }
    const std::size_t left_out = static_cast<std::size_t>(sites) - numbers.size();
    if (left_out > 0) {
      EXPECT_THAT(svg, HasSubstr(">" + std::to_string(left_out) + " of " + std::to_string(sites) +
                                 " site numbers left out where the sites crowd too closely<"));
    } else {
      EXPECT_THAT(svg, Not(HasSubstr("left out")));
    }
    EXPECT_GT(RenderedSpread(dir, "out.svg"), 5.0);
  }
}

// Every panel gives the share beside the area.
TEST(SitehullSvgPaging, PanelsShowTheShare) {
  ScratchDir dir;
  dir.Write("sites.dat", ExampleSites());
  ASSERT_EQ(RunSitehull({"svg", "sites.dat", "-o", "out.svg"}, dir.path()).status, 0);
  const std::string svg = dir.Read("out.svg");
  EXPECT_THAT(svg, HasSubstr(">1578.46 acres, 1.8%<"));
  EXPECT_THAT(svg, HasSubstr(">1.00 acres, &lt;0.1%<"));
  ASSERT_EQ(RunSitehull({"svg", "--rules", "hulrep", "sites.dat", "-o", "out.svg"}, dir.path()).status, 0);
  EXPECT_THAT(dir.Read("out.svg"), HasSubstr(">638.78 ha, 1.8%<"));
}

// Wrapped from its lower left corner, a square loses the corner level with
// it: the true hull is drawn dashed over the legacy one, and said so; where
// the two agree, nothing is.
TEST(SitehullSvgPaging, DrawsTheTrueHullWhereTheLegacyOneDiffers) {
  ScratchDir dir;
  dir.Write("sites.dat", "0 0\r\n1000 0\r\n1000 1000\r\n0 1000\r\n\r\n1990 1 1 1 1\r\n1991 1 0 1 1\r\n");
  const std::string true_hull = "fill=\"none\" stroke=\"#1d4e89\"";
  for (const std::vector<std::string>& args : {std::vector<std::string>{"svg", "sites.dat", "-o", "out.svg"},
                                               {"svg", "--year", "1990", "sites.dat", "-o", "out.svg"}}) {
    ASSERT_EQ(RunSitehull(args, dir.path()).status, 0);
    const std::string svg = dir.Read("out.svg");
    EXPECT_THAT(svg, HasSubstr(true_hull));
    EXPECT_EQ(svg.find(true_hull), svg.rfind(true_hull));  // 1990's alone
    EXPECT_THAT(svg, HasSubstr("the true hull dashed"));
    EXPECT_GT(RenderedSpread(dir, "out.svg"), 5.0);
  }
  ASSERT_EQ(RunSitehull({"svg", "--year", "1991", "sites.dat", "-o", "out.svg"}, dir.path()).status, 0);
  EXPECT_THAT(dir.Read("out.svg"), Not(HasSubstr(true_hull)));
}

}  // namespace
