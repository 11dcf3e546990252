#pragma once
// What the tests of sitehull's pictures share: the bundled example, real
// renderers (rsvg-convert for SVG, GDAL's statistics for "not blank",
// headless Chromium for the HTML report) and the texts of a picture read
// back from its markup.
#include <unistd.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "tests/sitehull_support.hpp"

namespace testing_support {

inline std::string ExampleSites() {
  std::ifstream in(std::string(SITEHULL_SOURCE_DIR) + "/examples/sites.dat", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Renders `svg` (a file in `dir`) with rsvg-convert at its default scale
// into `png`, after xmllint finds it well-formed; returns the red band's
// standard deviation in the PNG (0 for a blank or missing picture).
inline double RenderedSpread(const ScratchDir& dir, const std::string& svg, const std::string& png = "picture.png") {
  const auto lint = RunProgram("/usr/bin/xmllint", {"--noout", svg}, dir.path());
  if (lint.status != 0) return 0;
  const auto render = RunProgram("/usr/bin/rsvg-convert", {svg, "-o", png}, dir.path());
  if (render.status != 0 || !render.err.empty()) return 0;
  const auto stats = RunProgram("/usr/bin/gdalinfo", {"-stats", png}, dir.path());
  const std::string key = "STATISTICS_STDDEV=";
  const auto at = stats.out.find(key);
  return at == std::string::npos ? 0 : std::stod(stats.out.substr(at + key.size()));
}

// A text element of a picture: where it stands and what it says (markup
// as written).
struct PictureText {
  double x, y;
  std::string content;
};

// The text elements inside the first <g class="NAME"> of `svg`.
inline std::vector<PictureText> GroupTexts(const std::string& svg, const std::string& name) {
  const auto start = svg.find("<g class=\"" + name + "\"");
  if (start == std::string::npos) return {};
  const std::string group = svg.substr(start, svg.find("</g>", start) - start);
  std::vector<PictureText> texts;
  const std::regex text(R"re(<text x="([-0-9.]+)" y="([-0-9.]+)"[^>]*>([^<]*)</text>)re");
  for (auto it = std::sregex_iterator(group.begin(), group.end(), text); it != std::sregex_iterator(); ++it) {
    texts.push_back({std::stod((*it)[1]), std::stod((*it)[2]), (*it)[3]});
  }
  return texts;
}

// The table that `sitehull table` gives of `file` in `dir` (with `rules`
// arguments), as rows of fields; the header first. Fields hold no commas in
// these tests' files.
inline std::vector<std::vector<std::string>> TableRows(const ScratchDir& dir, const std::string& file,
                                                       const std::vector<std::string>& rules = {}) {
  std::vector<std::string> args = {"table", file};
  args.insert(args.end(), rules.begin(), rules.end());
  const auto table = RunSitehull(args, dir.path());
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(table.out);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> fields;
    std::istringstream cells(line);
    std::string cell;
    while (std::getline(cells, cell, ',')) fields.push_back(cell);
    if (!line.empty() && line.back() == ',') fields.push_back("");
    rows.push_back(fields);
  }
  return rows;
}

}  // namespace testing_support
