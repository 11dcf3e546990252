#pragma once
// What the tests of sitehull's pictures share: the bundled example, real
// renderers (rsvg-convert for SVG, GDAL's statistics for "not blank",
// headless Chromium for the HTML report) and the texts of a picture read
// back from its markup.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "tests/sitehull_support.hpp"

namespace testing_support {

inline std::string ExampleSites() { return SourceFile("examples/sites.dat"); }

// The red band's standard deviation in `png` (a file in `dir`), by GDAL's
// statistics: 0 for a blank or missing picture.
inline double PictureSpread(const ScratchDir& dir, const std::string& png) {
  const auto stats = RunProgram("/usr/bin/gdalinfo", {"-stats", png}, dir.path());
  const std::string key = "STATISTICS_STDDEV=";
  const auto at = stats.out.find(key);
  return at == std::string::npos ? 0 : std::stod(stats.out.substr(at + key.size()));
}

// Renders `svg` (a file in `dir`) with rsvg-convert at its default scale,
// after xmllint finds it well-formed; returns the PNG's PictureSpread. When
// either tool fails or complains, the test fails with what the tool said,
// and the spread is 0.
inline double RenderedSpread(const ScratchDir& dir, const std::string& svg) {
  const auto lint = RunProgram("/usr/bin/xmllint", {"--noout", svg}, dir.path());
  if (lint.status != 0) {
    ADD_FAILURE() << svg << ": xmllint: " << lint.err;
    return 0;
  }
  const auto render = RunProgram("/usr/bin/rsvg-convert", {svg, "-o", "picture.png"}, dir.path());
  if (render.status != 0 || !render.err.empty()) {
    ADD_FAILURE() << svg << ": rsvg-convert: " << render.err;
    return 0;
  }
  return PictureSpread(dir, "picture.png");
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

// Headless Chromium: the program named by $SITEHULL_CHROMIUM, or chromium
// on the PATH; empty when there is none.
inline std::string ChromiumProgram() {
  if (const char* set = std::getenv("SITEHULL_CHROMIUM"); set && *set) return set;
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "/usr/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    const std::string program = dir + "/chromium";
    if (::access(program.c_str(), X_OK) == 0) return program;
  }
  return "";
}

// Opens `page` (a file in `dir`) in headless Chromium with `args`
// (--dump-dom, --screenshot=...) and a profile of its own, with no
// network services of its own; its log, console messages included, is on
// standard error. Root needs --no-sandbox. A run that hangs is ended after
// two minutes.
inline ProgramResult RunChromium(const ScratchDir& dir, const std::string& page, const std::vector<std::string>& args) {
  static int runs = 0;
  std::vector<std::string> words = {"120", ChromiumProgram(), "--headless", "--disable-gpu", "--disable-quic",
                                    "--no-first-run", "--disable-background-networking",
                                    "--disable-component-update", "--disable-sync",
                                    "--user-data-dir=" + (dir.path() / ("profile-" + std::to_string(++runs))).string(),
                                    "--enable-logging=stderr", "--v=0"};
  if (::geteuid() == 0) words.push_back("--no-sandbox");
  words.insert(words.end(), args.begin(), args.end());
  words.push_back("file://" + (dir.path() / page).string());
  return RunProgram("/usr/bin/timeout", words, dir.path());
}

// The console messages in a Chromium log.
inline std::vector<std::string> ConsoleMessages(const std::string& log) {
  std::vector<std::string> messages;
  std::istringstream lines(log);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.find(":CONSOLE") != std::string::npos) messages.push_back(line);
  }
  return messages;
}

// The text of markup as a browser gives it: the entities that its
// serialisation writes turned back into characters.
inline std::string Unescaped(std::string text) {
  for (const auto& [entity, character] : {std::pair<std::string, std::string>{"&lt;", "<"}, {"&gt;", ">"},
                                          {"&quot;", "\""}, {"&nbsp;", "\u00a0"}, {"&amp;", "&"}}) {
    for (std::size_t at = 0; (at = text.find(entity, at)) != std::string::npos; at += character.size()) {
      text.replace(at, entity.size(), character);
    }
  }
  return text;
}

// The cells of every row of the first <tbody> in a DOM, unescaped.
inline std::vector<std::vector<std::string>> BodyRows(const std::string& dom) {
  std::vector<std::vector<std::string>> rows;
  const auto start = dom.find("<tbody>");
  if (start == std::string::npos) return rows;
  const std::size_t end = dom.find("</tbody>", start);
  for (std::size_t row = dom.find("<tr>", start); row < end; row = dom.find("<tr>", row + 4)) {
    const std::size_t row_end = dom.find("</tr>", row);
    std::vector<std::string> fields;
    for (std::size_t cell = dom.find("<td>", row); cell < row_end; cell = dom.find("<td>", cell + 4)) {
      const std::size_t cell_end = dom.find("</td>", cell);
      fields.push_back(Unescaped(dom.substr(cell + 4, cell_end - cell - 4)));
    }
    rows.push_back(fields);
  }
  return rows;
}

}  // namespace testing_support
