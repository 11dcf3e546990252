// `sitehull svg` drawn by a real renderer: xmllint finds the picture
// well-formed, rsvg-convert turns it into a PNG, and the PNG is not blank
// (GDAL's statistics of its bands). The maps keep the plane's aspect ratio,
// every year has its labelled panel, and a chosen year is drawn alone.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/sitehull_support.hpp"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testing_support::RunProgram;
using testing_support::RunSitehull;
using testing_support::ScratchDir;

std::string ExampleSites() {
  std::ifstream in(std::string(SITEHULL_SOURCE_DIR) + "/examples/sites.dat", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Checks the picture with both outside tools; returns the red band's
// standard deviation in the rendered PNG (0 for a blank picture).
double RenderedSpread(const ScratchDir& dir, const std::string& svg) {
  const auto lint = RunProgram("/usr/bin/xmllint", {"--noout", svg}, dir.path());
  EXPECT_EQ(lint.status, 0) << lint.err;
  const auto render = RunProgram("/usr/bin/rsvg-convert", {svg, "-o", "picture.png"}, dir.path());
  EXPECT_EQ(render.status, 0) << render.err;
  EXPECT_EQ(render.err, "");
  const auto stats = RunProgram("/usr/bin/gdalinfo", {"-stats", "picture.png"}, dir.path());
  EXPECT_EQ(stats.status, 0) << stats.err;
  const std::string key = "STATISTICS_STDDEV=";
  const auto at = stats.out.find(key);
  return at == std::string::npos ? 0 : std::stod(stats.out.substr(at + key.size()));
}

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

}  // namespace
