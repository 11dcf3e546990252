// The README's "From GIS points" commands, run as written on the example's
// CSV of fires: each succeeds and writes its output. The accuracy examples
// of the README and the manual pages give the numbers they say, the line-end
// fix they give can be run twice, and the manual page's table is the one
// sitehull writes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "tests/sitehull_support.hpp"

namespace {

using testing_support::SourceFile;

// The section's indented command lines, as words.
std::vector<std::vector<std::string>> SectionCommands(const std::string& readme, const std::string& heading) {
  std::vector<std::vector<std::string>> commands;
  std::istringstream lines(readme.substr(readme.find("\n## " + heading + "\n") + 1));
  std::string line;
  std::getline(lines, line);
  while (std::getline(lines, line) && !line.starts_with("## ")) {
    if (!line.starts_with("    sitehull ")) continue;
    std::istringstream words(line);
    commands.emplace_back();
    for (std::string word; words >> word;) commands.back().push_back(word);
  }
  return commands;
}

TEST(SitehullReadme, FromGisPointsRunsAsWritten) {
  const auto commands = SectionCommands(SourceFile("README.md"), "From GIS points");
  ASSERT_EQ(commands.size(), 3u);
  testing_support::ScratchDir dir;
  dir.Write("fires.csv", SourceFile("examples/fires.csv"));
  for (const auto& words : commands) {
    const std::vector<std::string> args(words.begin() + 1, words.end());
    const auto result = testing_support::RunSitehull(args, dir.path());
    EXPECT_EQ(result.status, 0) << words[1] << ": " << result.err;
    const std::string output = *std::prev(args.end());
    EXPECT_TRUE(dir.Exists(output)) << output;
  }
  EXPECT_THAT(dir.Read("years.csv"), ::testing::StartsWith("year,fires,area_ha,share_percent,rule,vertices,"));
  EXPECT_THAT(dir.Read("fires.dat"), ::testing::HasSubstr("\r\n\r\n1996 "));
  const auto layers = testing_support::RunProgram("/usr/bin/ogrinfo", {"-ro", "-q", "fires.gpkg"}, dir.path());
  EXPECT_THAT(layers.out, ::testing::HasSubstr("year_hulls (Polygon)"));
}

// The README's lines between `from` and the next line that starts with `to`.
std::string Between(const std::string& text, const std::string& from, const std::string& to) {
  const std::size_t start = text.find(from);
  EXPECT_NE(start, std::string::npos) << from;
  const std::size_t end = text.find(to, start + from.size());
  return text.substr(start + from.size(), end - start - from.size());
}

const std::string kUtmSquare = "501000 4000000\r\n500000 4000000\r\n501000 4001000\r\n500000 4001000\r\n\r\n1990 1 1 1 1\r\n";

TEST(SitehullReadme, AccuracyExamplesGiveTheirNumbers) {
  const std::string readme = SourceFile("README.md");
  const std::string manual = SourceFile("packaging/manual/accuracy.scd");
  for (const char* claim : {"gives 87.552 ha, not 100", "gives 11.48 acres (a triangle)", "gives 22.96"}) {
    EXPECT_THAT(readme, ::testing::HasSubstr(claim));
    EXPECT_THAT(manual, ::testing::HasSubstr(claim));
  }
  testing_support::ScratchDir dir;
  dir.Write("utm.dat", kUtmSquare);
  dir.Write("local.dat", "1000 0\r\n0 0\r\n1000 1000\r\n0 1000\r\n\r\n1990 1 1 1 1\r\n");
  dir.Write("tied.dat", "0 0\r\n1000 0\r\n1000 1000\r\n0 1000\r\n\r\n1990 1 1 1 1\r\n");
  dir.Write("turned.dat", "1000 0\r\n0 0\r\n1000 1000\r\n0 1000\r\n\r\n1990 1 1 1 1\r\n");
  const auto row = [&](const std::vector<std::string>& args) {
    const std::string out = testing_support::RunSitehull(args, dir.path()).out;
    return out.substr(out.find("\r\n") + 2);
  };
  const std::vector<std::string> metres{"--quiet", "--rules", "hulrep", "--unit", "metres"};
  auto args = std::vector<std::string>{"table", "utm.dat"};
  args.insert(args.end(), metres.begin(), metres.end());
  EXPECT_EQ(row(args), "1990,4,87.552,100,hull,4,100,4,false\r\n");
  args[1] = "local.dat";  // the same square less the false origin
  EXPECT_EQ(row(args), "1990,4,100,100,hull,4,100,4,false\r\n");
  EXPECT_EQ(row({"table", "--quiet", "tied.dat"}), "1990,4,11.47842,1,hull,3,22.95684113865932,4,true\r\n");
  EXPECT_EQ(row({"table", "--quiet", "turned.dat"}), "1990,4,22.95684,1,hull,4,22.95684113865932,4,false\r\n");

  // The check that the README shows, with its output.
  const std::string shown = Between(readme, "    $ sitehull check ", "\n\n");
  const std::string command = shown.substr(0, shown.find('\n'));
  std::vector<std::string> words{"check"};
  std::istringstream split(command);
  for (std::string word; split >> word;) words.push_back(word);
  const auto check = testing_support::RunSitehull(words, dir.path());
  EXPECT_EQ(check.out, shown.substr(shown.find('\n') + 1 + 4) + "\n");
  EXPECT_EQ(check.status, 1);
}

// The fix for a file of line feeds, as the README and every manual page
// give it, run twice over: the file reads as it would with CR LF.
TEST(SitehullReadme, LineFeedFixCanBeRunTwice) {
  const std::string readme = SourceFile("README.md");
  std::string fix = Between(readme, "carriage returns with `", "`");
  std::string manual = Between(SourceFile("packaging/manual/site-file.scd"), "\tsed", "\n");
  // The manual page's escapes for scdoc: \\ is a backslash, \* a star.
  for (const auto& [escaped, plain] : {std::pair{"\\\\", "\\"}, {"\\*", "*"}}) {
    for (std::size_t at = 0; (at = manual.find(escaped, at)) != std::string::npos; at += std::strlen(plain)) {
      manual.replace(at, std::strlen(escaped), plain);
    }
  }
  EXPECT_EQ("sed" + manual, fix);
  for (const char* page : {"hulrep/hulrep.1.scd", "patchsum/patchsum.1.scd", "sitehull/sitehull.1.scd"}) {
    EXPECT_THAT(SourceFile(page), ::testing::HasSubstr("@MANUAL_SITE_FILE@")) << page;
  }
  testing_support::ScratchDir dir;
  std::string lf = kUtmSquare;
  std::erase(lf, '\r');
  dir.Write("sites.dat", lf);
  for (int run = 0; run < 2; ++run) {
    const auto sed = testing_support::RunProgram("/bin/sh", {"-c", fix}, dir.path());
    ASSERT_EQ(sed.status, 0) << sed.err;
    EXPECT_EQ(dir.Read("sites.dat"), kUtmSquare) << "after run " << run + 1;
  }
}

// The table that the manual page shows for PATCHSUM's example site file.
TEST(SitehullReadme, ManualPageTableIsSitehulls) {
  std::string shown = Between(SourceFile("sitehull/sitehull.1.scd"), "example gives\n\n```\n", "```");
  testing_support::ScratchDir dir;
  dir.Write("sites.dat", testing_support::ReadFixture("patchsum/worked.sites"));
  std::string table = testing_support::RunSitehull({"table", "sites.dat"}, dir.path()).out;
  std::erase(table, '\r');
  EXPECT_EQ(table, shown);
}

}  // namespace
