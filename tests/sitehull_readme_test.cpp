// The README's "From GIS points" commands, run as written on the example's
// CSV of fires: each succeeds and writes its output.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/sitehull_support.hpp"

namespace {

std::string SourceFile(const std::string& relative) {
  std::ifstream in(std::string(SITEHULL_SOURCE_DIR) + "/" + relative, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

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

}  // namespace
