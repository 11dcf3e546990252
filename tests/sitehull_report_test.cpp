// `sitehull report` opened in headless Chromium, as a colleague would open
// the mailed file: at every record length up to 5,000 years the page loads
// within 5 s, its script runs without a console message, its table holds
// one row per year with the very text of `sitehull table`, the screenshot
// is not blank, and the file refers to nothing outside itself (and is
// well-formed XML too). A click on a
// heading sorts the table.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/sitehull_render.hpp"

namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using testing_support::BodyRows;
using testing_support::ConsoleMessages;
using testing_support::RunChromium;
using testing_support::RunSitehull;
using testing_support::ScratchDir;

struct Record {
  std::string label;
  std::string sites;  // the site file
  std::vector<std::string> rules;
};

void PrintTo(const Record& record, std::ostream* out) { *out << record.label; }

std::string Generated(int years) {
  return testing_support::GenerateSiteFile(
      {static_cast<unsigned>(years), 60, years, 500000, 4000000, 9000, years % 2 == 1});
}

class SitehullReport : public ::testing::TestWithParam<Record> {
 protected:
  void SetUp() override {
    if (testing_support::ChromiumProgram().empty()) GTEST_FAIL() << "no chromium on the PATH or in $SITEHULL_CHROMIUM";
  }
};

TEST_P(SitehullReport, OpensInABrowserWithTheTable) {
  const Record& record = GetParam();
  ScratchDir dir;
  dir.Write("sites.dat", record.sites);
  std::vector<std::string> args = {"report", "sites.dat", "-o", "report.html"};
  args.insert(args.end(), record.rules.begin(), record.rules.end());
  const auto made = RunSitehull(args, dir.path());
  ASSERT_EQ(made.status, 0) << made.err;
  const std::string page = dir.Read("report.html");
  // Nothing to fetch: no address, no outside script, style, font or image.
  for (const std::string outside : {"http", "src=", "url(", "@import", "\"//", "href=\"/"}) {
    EXPECT_THAT(page, Not(HasSubstr(outside))) << outside;
  }

  const auto lint = testing_support::RunProgram("/usr/bin/xmllint", {"--noout", "report.html"}, dir.path());
  EXPECT_EQ(lint.status, 0) << lint.err;

  // Loaded, the script run to its end, within 5 s.
  const auto opened = RunChromium(dir, "report.html", {"--timeout=5000", "--dump-dom"});
  ASSERT_EQ(opened.status, 0) << opened.err;
  EXPECT_THAT(opened.out, HasSubstr("data-ready=\"1\""));
  EXPECT_THAT(ConsoleMessages(opened.err), IsEmpty());
  const auto table = testing_support::TableRows(dir, "sites.dat", record.rules);
  const auto shown = BodyRows(opened.out);
  ASSERT_EQ(shown.size() + 1, table.size());
  for (std::size_t i = 0; i < shown.size(); ++i) ASSERT_EQ(shown[i], table[i + 1]) << "row " << i + 1;

  const auto shot = RunChromium(dir, "report.html", {"--window-size=1280,1600", "--screenshot=" + (dir.path() / "shot.png").string()});
  ASSERT_EQ(shot.status, 0) << shot.err;
  EXPECT_GT(testing_support::PictureSpread(dir, "shot.png"), 5.0);
}

INSTANTIATE_TEST_SUITE_P(
    Records, SitehullReport,
    ::testing::Values(Record{"Example", testing_support::ExampleSites(), {}},
                      Record{"ExampleInHectares", testing_support::ExampleSites(), {"--rules", "hulrep", "--unit", "metres"}},
                      Record{"OneYear", Generated(1), {}}, Record{"Years350", Generated(350), {}},
                      Record{"Years1200", Generated(1200), {}}, Record{"Years5000", Generated(5000), {}},
                      // Markup, quotes and a letter beyond ASCII in year fields.
                      Record{"OddYears", "0 0\r\n10 1\r\n0 10\r\n\r\n<19&90> 1 1 1\r\n'91\xc3\xa9 0 1 1\r\n", {}}),
    [](const auto& info) { return info.param.label; });

// The table sorted by a click on a heading, and the other way by a second:
// the page's own script, driven by a line added to a copy of it.
TEST(SitehullReportSort, AClickOnAHeadingSortsTheTable) {
  if (testing_support::ChromiumProgram().empty()) GTEST_FAIL() << "no chromium";
  ScratchDir dir;
  dir.Write("sites.dat", testing_support::ExampleSites());
  ASSERT_EQ(RunSitehull({"report", "sites.dat", "-o", "report.html"}, dir.path()).status, 0);
  std::string page = dir.Read("report.html");
  const auto areas = [](const std::vector<std::vector<std::string>>& rows) {
    std::vector<double> column;
    for (const auto& row : rows) column.push_back(std::stod(row.at(2)));
    return column;
  };
  for (const int clicks : {1, 2}) {
    std::string clicked = page;
    std::string script = "<script>";
    for (int i = 0; i < clicks; ++i) script += "document.querySelectorAll('#years th')[2].click();";
    clicked.insert(clicked.rfind("</body>"), script + "</script>");
    dir.Write("clicked.html", clicked);
    const auto opened = RunChromium(dir, "clicked.html", {"--dump-dom"});
    ASSERT_EQ(opened.status, 0) << opened.err;
    EXPECT_THAT(ConsoleMessages(opened.err), IsEmpty());
    const auto column = areas(BodyRows(opened.out));
    ASSERT_EQ(column.size(), 33u);
    if (clicks == 1) {
      EXPECT_TRUE(std::is_sorted(column.begin(), column.end()));
    } else {
      EXPECT_TRUE(std::is_sorted(column.rbegin(), column.rend()));
    }
  }
}

}  // namespace

namespace {

// Where the wrapping lost a corner, the year's map draws the true hull
// dashed and the summary counts the years where that happened.
TEST(SitehullReportTrueHull, SaysWhereTheLegacyHullDiffers) {
  ScratchDir dir;
  dir.Write("sites.dat", "0 0\r\n1000 0\r\n1000 1000\r\n0 1000\r\n\r\n1990 1 1 1 1\r\n1991 1 0 1 1\r\n");
  ASSERT_EQ(RunSitehull({"report", "sites.dat", "-o", "report.html"}, dir.path()).status, 0);
  const std::string page = dir.Read("report.html");
  EXPECT_THAT(page, HasSubstr("<dd>the legacy hull is not the true hull in 1 year record (their maps draw the true "
                              "hull dashed)</dd>"));
  EXPECT_THAT(page, HasSubstr("<br/>hull; the true hull dashed</figcaption>"));
  EXPECT_THAT(page, HasSubstr("stroke=\"#1d4e89\""));
}

// The years' maps in groups by decade of the years they begin with (a
// field without a number stays with the group before it), at most 100 a
// group, each closed until it is opened.
TEST(SitehullReportTrueHull, GroupsTheMapsByDecade) {
  ScratchDir dir;
  std::string sites = "0 0\r\n10 1\r\n0 10\r\n\r\nnone 1 1 1\r\n1998 1 1 1\r\n1999x 1 0 1\r\nlate 0 1 1\r\n2000 1 1 0\r\n";
  for (int i = 0; i < 150; ++i) sites += "2005 1 1 1\r\n";
  dir.Write("sites.dat", sites);
  ASSERT_EQ(RunSitehull({"report", "sites.dat", "-o", "report.html"}, dir.path()).status, 0);
  const std::string page = dir.Read("report.html");
  std::vector<std::string> groups;
  const std::string opening = "<details class=\"decade\"><summary>";
  for (std::size_t at = 0; (at = page.find(opening, at)) != std::string::npos; ++at) {
    const std::size_t start = at + opening.size();
    groups.push_back(page.substr(start, page.find("</summary>", start) - start));
  }
  EXPECT_EQ(groups, (std::vector<std::string>{
                        "Before the first year <span>1 year record, none</span>",
                        "1990s <span>3 year records, 1998 to late</span>",
                        "2000s <span>100 year records, 2000 to 2005</span>",
                        "2000s <span>51 year records, 2005</span>",
                    }));
  EXPECT_EQ(page.find("<details open"), std::string::npos);
}

}  // namespace
