// Reads arbitrary bytes as a site file through every sitehull command, the
// way the command line runs them (the site-file source, the evaluation, the
// command's output into a file), with PATCHSUM's or HULREP's rules, each
// choice of each command's own options in turn. An input that the commands
// refuse is an answer; a crash, a sanitizer report or a broken invariant is
// a fault. The invariants: every JSON output parses, every SVG page is
// well-formed XML, every GeoJSON polygon ring is closed, and the CSV and the
// JSON table hold the same years.
#include <dirent.h>
#include <expat.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "sitehull/commands.hpp"
#include "sitehull/evaluate.hpp"
#include "sitehull/files.hpp"
#include "sitehull/floattext.hpp"
#include "sitehull/text.hpp"

namespace {

// Inputs and outputs in a memory file system where there is one. Plain
// arrays, so the removal at exit finds them intact.
char dir[] = "/dev/shm/fzXXXXXX";

void Check(bool holds) {
  if (!holds) abort();
}

std::string Path(const std::string& name) { return std::string(dir) + "/" + name; }

// Removes the files whose names begin with `prefix`.
void RemoveFiles(const std::string& prefix) {
  if (DIR* listing = opendir(dir)) {
    while (const dirent* entry = readdir(listing)) {
      const std::string name = entry->d_name;
      if (name != "." && name != ".." && name.starts_with(prefix)) std::remove(Path(name).c_str());
    }
    closedir(listing);
  }
}

void MakeDir() {
  static bool made = false;
  if (made) return;
  if (mkdtemp(dir) == nullptr) {
    std::strcpy(dir, "/tmp/fzXXXXXX");
    if (mkdtemp(dir) == nullptr) abort();
  }
  std::atexit([] {
    RemoveFiles("");
    rmdir(dir);
  });
  made = true;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Every file of the run: the output and its later pages.
std::vector<std::string> Outputs() {
  std::vector<std::string> names;
  if (DIR* listing = opendir(dir)) {
    while (const dirent* entry = readdir(listing)) {
      const std::string name = entry->d_name;
      if (name.starts_with("out")) names.push_back(name);
    }
    closedir(listing);
  }
  return names;
}

void CheckXml(const std::string& text) {
  XML_Parser parser = XML_ParserCreate("UTF-8");
  Check(XML_Parse(parser, text.data(), static_cast<int>(text.size()), 1) == XML_STATUS_OK);
  XML_ParserFree(parser);
}

void CheckRingsClosed(const nlohmann::json& layer) {
  for (const auto& feature : layer.at("features")) {
    const auto& geometry = feature.at("geometry");
    if (geometry.is_null() || geometry.at("type") != "Polygon") continue;
    for (const auto& ring : geometry.at("coordinates")) {
      Check(ring.size() >= 4 && ring.front() == ring.back());
    }
  }
}

// The cells of a CSV line as written (quotes kept), from `at` to its CR LF.
std::vector<std::string> CsvCells(const std::string& csv, std::size_t& at) {
  std::vector<std::string> cells(1);
  bool quoted = false;
  for (; at < csv.size(); ++at) {
    const char c = csv[at];
    if (c == '"') quoted = !quoted;
    if (!quoted && c == ',') {
      cells.emplace_back();
    } else if (!quoted && csv.compare(at, 2, "\r\n") == 0) {
      at += 2;
      return cells;
    } else {
      cells.back() += c;
    }
  }
  abort();  // a line without its end
}

float CsvNumber(const std::string& cell) { return std::strtof(cell.c_str(), nullptr); }

// The CSV and the JSON table hold the same columns, matched by name, and in
// each the same value: a text as the CSV writes it, null as an empty cell,
// a flag as true or false, a number as the same number.
void CheckTablesAgree(const std::string& csv, const std::string& json_text) {
  const nlohmann::json json = nlohmann::json::parse(json_text);
  std::size_t at = 0;
  const std::vector<std::string> header = CsvCells(csv, at);
  for (const auto& year : json.at("years")) {
    const std::vector<std::string> cells = CsvCells(csv, at);
    Check(cells.size() == header.size() && year.size() == header.size());
    for (std::size_t i = 0; i < header.size(); ++i) {
      Check(year.contains(header[i]));
      const nlohmann::json& value = year.at(header[i]);
      const std::string& cell = cells[i];
      if (value.is_null()) {
        Check(cell.empty());
      } else if (value.is_boolean()) {
        Check(cell == (value.get<bool>() ? "true" : "false"));
      } else if (value.is_number_integer()) {  // "-0" reads as the integer 0
        Check(std::strtod(cell.c_str(), nullptr) == value.get<double>());
      } else if (value.is_number()) {
        Check(CsvNumber(cell) == value.get<float>());
      } else {
        std::string text;
        sitehull::AppendCsvField(text, value.get<std::string>(), sitehull::CellPolicy::kSafe);
        Check(cell == text);
      }
    }
  }
  Check(at == csv.size());
}

// One command with one set of its options; the text of its output, or ""
// when it refused the input.
std::string RunOne(const sitehull::CommandRow& row, const sitehull::OptionValues& options,
                   const sitehull::Rules& rules) {
  RemoveFiles("out");
  const std::string input = Path("in.dat");
  std::string text;
  try {
    {
      const auto source = row.source(input, options);
      sitehull::Output out(Path("out.x"), sitehull::InputFile(input));
      const sitehull::Plane plane;
      const auto sink = row.sink(sitehull::SinkContext{out, rules, "fuzz", options, plane, "fuzz"});
      sitehull::EvaluateYears(*source, rules, *sink);
      out.Commit();
    }
  } catch (const sitehull::SiteFileError&) {
    return "";
  } catch (const sitehull::SinkError&) {
    return "";
  }
  for (const std::string& name : Outputs()) {
    const std::string page = ReadAll(Path(name));
    if (page.starts_with("<")) CheckXml(page);
    if (page.starts_with("{")) {
      const nlohmann::json json = nlohmann::json::parse(page);
      if (json.contains("type") && json.at("type") == "FeatureCollection") CheckRingsClosed(json);
    }
  }
  return ReadAll(Path("out.x"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  MakeDir();
  const sitehull::Rules rules = size % 2 == 0 ? sitehull::MakeRules(sitehull::RuleSet::kPatchsum, sitehull::Unit::kFeet)
                                              : sitehull::MakeRules(sitehull::RuleSet::kHulrep, sitehull::Unit::kMetres);
  for (const sitehull::CommandRow& row : sitehull::Commands()) {
    // Each choice of each choice option in turn, the others at their default.
    sitehull::OptionValues defaults;
    for (const auto& spec : row.options) {
      if (!spec.choices.empty()) defaults.Set(spec.name, spec.choices.front());
    }
    std::vector<sitehull::OptionValues> variants{defaults};
    for (const auto& spec : row.options) {
      for (std::size_t i = 1; i < spec.choices.size(); ++i) {
        variants.push_back(defaults);
        variants.back().Set(spec.name, spec.choices[i]);
      }
    }
    std::vector<std::string> texts;
    for (const auto& options : variants) {
      {
        FILE* file = std::fopen(Path("in.dat").c_str(), "wb");
        if (file == nullptr) abort();
        if (size > 0 && std::fwrite(data, 1, size, file) != size) abort();
        std::fclose(file);
      }
      texts.push_back(RunOne(row, options, rules));
    }
    if (row.name == "table") {
      Check(texts.size() == 2 && texts[0].empty() == texts[1].empty());
      if (!texts[0].empty()) CheckTablesAgree(texts[0], texts[1]);
    }
  }
  return 0;
}
