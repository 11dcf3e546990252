// Reads arbitrary bytes as a site file through every sitehull command, by
// the very function the command line runs a command with (RunCommandRow:
// the input, the output into a file, the checks beside the evaluation, the
// messages and the exit status), under PATCHSUM's or HULREP's rules, with
// each of each command's own options in turn. An input that a command
// refuses is an answer; a crash, a sanitizer report, an exception that gets
// out or a broken invariant is a fault. The invariants: the exit status is
// one of sitehull's, the messages and check's findings are whole lines
// without control characters, no temporary stays behind, the input stays
// as it was, every JSON output parses, every SVG page and the HTML report
// are well-formed XML, every GeoJSON polygon ring is closed, and the CSV
// and the JSON table agree on every cell of every column the CSV header
// names. The GeoPackage, a binary file, is only run (for one input in
// eight).
#include <dirent.h>
#include <expat.h>
#include <stdlib.h>
#include <unistd.h>

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "sitehull/command.hpp"
#include "sitehull/commands.hpp"
#include "sitehull/text.hpp"
#include "tests/read_file.hpp"

namespace {

using testing_support::ReadFile;

// Inputs and outputs in a memory file system where there is one. Plain
// arrays, so the removal at exit finds them intact.
char dir[] = "/dev/shm/fzXXXXXX";
constexpr const char* kInput = "in.dat";

void Check(bool holds) {
  if (!holds) abort();
}

std::string Path(const std::string& name) { return std::string(dir) + "/" + name; }

std::vector<std::string> Files() {
  std::vector<std::string> names;
  if (DIR* listing = opendir(dir)) {
    while (const dirent* entry = readdir(listing)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(listing);
  }
  return names;
}

// The files of the last run: the output and its later pages.
std::vector<std::string> Outputs() {
  std::vector<std::string> names;
  for (const std::string& name : Files()) {
    if (name.starts_with("out")) names.push_back(name);
  }
  return names;
}

void MakeDir() {
  static bool made = false;
  if (made) return;
  if (mkdtemp(dir) == nullptr) {
    std::strcpy(dir, "/tmp/fzXXXXXX");
    if (mkdtemp(dir) == nullptr) abort();
  }
  std::atexit([] {
    for (const std::string& name : Files()) std::remove(Path(name).c_str());
    rmdir(dir);
  });
  made = true;
}

void CheckXml(const std::string& text) {
  XML_Parser parser = XML_ParserCreate("UTF-8");
  Check(XML_Parse(parser, text.data(), static_cast<int>(text.size()), 1) == XML_STATUS_OK);
  XML_ParserFree(parser);
}

void CheckRing(const nlohmann::json& ring) { Check(ring.size() >= 4 && ring.front() == ring.back()); }

void CheckRingsClosed(const nlohmann::json& layer) {
  for (const auto& feature : layer.at("features")) {
    const auto& geometry = feature.at("geometry");
    if (geometry.is_null()) continue;
    const auto& type = geometry.at("type");
    if (type == "Polygon") {
      for (const auto& ring : geometry.at("coordinates")) CheckRing(ring);
    } else if (type == "MultiPolygon") {
      for (const auto& polygon : geometry.at("coordinates")) {
        for (const auto& ring : polygon) CheckRing(ring);
      }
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

// Whether a CSV cell holds the JSON value `value`: a string as the CSV
// writes that text, a number as the same number (an integer exactly, a
// float as the double its text reads as), a boolean as true or false, null
// as an empty cell.
bool CellHolds(const std::string& cell, const nlohmann::json& value) {
  if (value.is_string()) {
    std::string written;
    sitehull::AppendCsvField(written, value.get<std::string>(), sitehull::CellPolicy::kSafe);
    return cell == written;
  }
  if (value.is_boolean()) return cell == (value.get<bool>() ? "true" : "false");
  if (value.is_null()) return cell.empty();
  const char* const end = cell.data() + cell.size();
  if (value.is_number_integer()) {
    long long number = 0;
    const auto read = std::from_chars(cell.data(), end, number);
    return read.ec == std::errc() && read.ptr == end && number == value.get<long long>();
  }
  if (value.is_number_float()) {
    double number = 0;
    const auto read = std::from_chars(cell.data(), end, number);
    return read.ec == std::errc() && read.ptr == end && number == value.get<double>();
  }
  return false;
}

void CheckTablesAgree(const std::string& csv, const std::string& json_text) {
  const nlohmann::json json = nlohmann::json::parse(json_text);
  std::size_t at = 0;
  const std::vector<std::string> header = CsvCells(csv, at);
  Check(std::set<std::string>(header.begin(), header.end()).size() == header.size());
  for (const auto& year : json.at("years")) {
    const std::vector<std::string> cells = CsvCells(csv, at);
    Check(cells.size() == header.size() && year.size() == header.size());
    for (std::size_t i = 0; i < header.size(); ++i) {
      Check(year.contains(header[i]) && CellHolds(cells[i], year.at(header[i])));
    }
  }
  Check(at == csv.size());
}

// Whole lines of printable text, as messages and findings are: the input's
// bytes in them are escaped.
void CheckLines(const std::string& text) {
  if (text.empty()) return;
  Check(text.back() == '\n');
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    Check(c == '\n' || (byte >= 0x20 && byte != 0x7F));
  }
}

// What a command's output files are, so that they can be checked.
enum class Kind { kXml, kJson, kCsv, kLines, kOther };

Kind KindOf(const sitehull::CommandRow& row, const sitehull::OptionValues& options) {
  if (row.name == "table") return options.Find("--format") == "json" ? Kind::kJson : Kind::kCsv;
  if (row.name == "geojson") return Kind::kJson;
  if (row.name == "svg" || row.name == "chart" || row.name == "report") return Kind::kXml;
  if (row.name == "check") return Kind::kLines;
  return Kind::kOther;
}

void CheckOutput(Kind kind, const std::string& text) {
  switch (kind) {
    case Kind::kXml:
      CheckXml(text);
      break;
    case Kind::kJson: {
      const nlohmann::json json = nlohmann::json::parse(text);
      if (json.contains("type") && json.at("type") == "FeatureCollection") CheckRingsClosed(json);
      break;
    }
    case Kind::kCsv:
      for (std::size_t at = 0; at < text.size();) CsvCells(text, at);
      break;
    case Kind::kLines:
      CheckLines(text);
      break;
    case Kind::kOther:
      break;
  }
}

// Commands that write binary files through GDAL, at a cost that would
// starve the others of executions: run for one input in eight (by its
// size, so that a finding repeats), for the invariants of every run alone.
const std::set<std::string> kSeldom = {"gpkg"};
constexpr std::size_t kSeldomEvery = 8;

// A value to try for options that take one; an option without one here
// stays at its default.
const std::map<std::string, std::string> kSampleValues = {
    {"--year", "1990"}, {"--columns", "1"}, {"--years", "1990-1991"}};

// The first command that the harness runs for every input.
const sitehull::CommandRow& FirstRun() {
  for (const sitehull::CommandRow& row : sitehull::Commands()) {
    if (!kSeldom.contains(row.name)) return row;
  }
  abort();
}

// The options that every command takes (the input's): each is tried with
// the first command alone, since it acts before the command's own output.
std::set<std::string> SharedOptions() {
  std::map<std::string, std::size_t> rows_with;
  for (const sitehull::CommandRow& row : sitehull::Commands()) {
    for (const auto& spec : row.options) ++rows_with[spec.name];
  }
  std::set<std::string> shared;
  for (const auto& [name, rows] : rows_with) {
    if (rows == sitehull::Commands().size()) shared.insert(name);
  }
  return shared;
}

// Each command's options as runs: all at their default, then each choice,
// flag or sample value alone; the shared options with the first command.
std::vector<sitehull::OptionValues> Variants(const sitehull::CommandRow& row) {
  static const std::set<std::string> shared = SharedOptions();
  sitehull::OptionValues defaults;
  for (const auto& spec : row.options) {
    if (!spec.choices.empty()) defaults.Set(spec.name, spec.choices.front());
  }
  std::vector<sitehull::OptionValues> variants{defaults};
  const auto with = [&](const std::string& name, const std::string& value) {
    variants.push_back(defaults);
    variants.back().Set(name, value);
  };
  for (const auto& spec : row.options) {
    if (shared.contains(spec.name) && &row != &FirstRun()) continue;
    if (!spec.choices.empty()) {
      for (std::size_t i = 1; i < spec.choices.size(); ++i) with(spec.name, spec.choices[i]);
    } else if (spec.value_name.empty()) {
      with(spec.name, "");
    } else if (const auto sample = kSampleValues.find(spec.name); sample != kSampleValues.end()) {
      Check(!spec.valid || spec.valid(sample->second));
      with(spec.name, sample->second);
    }
  }
  return variants;
}

// One command with one set of its options; the text of its output, or ""
// when it failed.
std::string RunOne(const sitehull::CommandRow& row, const sitehull::CommonOptions& common,
                   const sitehull::OptionValues& options) {
  for (const std::string& name : Outputs()) std::remove(Path(name).c_str());
  std::ostringstream messages;
  std::streambuf* const stderr_buffer = std::cerr.rdbuf(messages.rdbuf());
  const int status = sitehull::RunCommandRow(row, common, options);
  std::cerr.rdbuf(stderr_buffer);
  Check(status == sitehull::kExitOk || status == sitehull::kExitBadFile || status == sitehull::kExitUsage);
  CheckLines(messages.str());
  // Nothing but the input and the output: every temporary is gone.
  for (const std::string& name : Files()) Check(name == kInput || name.starts_with("out"));
  const Kind kind = KindOf(row, options);
  for (const std::string& name : Outputs()) CheckOutput(kind, ReadFile(Path(name)));
  return status == sitehull::kExitOk ? ReadFile(common.output) : "";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  MakeDir();
  {
    FILE* file = std::fopen(Path(kInput).c_str(), "wb");
    if (file == nullptr) abort();
    if (size > 0 && std::fwrite(data, 1, size, file) != size) abort();
    std::fclose(file);
  }
  sitehull::CommonOptions common;
  common.input = Path(kInput);
  common.output = Path("out.x");
  if (size % 2 == 1) {
    common.rules = sitehull::RuleSet::kHulrep;
    common.unit = sitehull::Unit::kMetres;
    common.unit_given = true;
  }
  for (const sitehull::CommandRow& row : sitehull::Commands()) {
    if (kSeldom.contains(row.name) && size % kSeldomEvery != 0) continue;
    const std::vector<sitehull::OptionValues> variants = Variants(row);
    std::vector<std::string> texts;
    for (const auto& options : variants) texts.push_back(RunOne(row, common, options));
    if (row.name == "table") {
      // The default (CSV) and the first variant (--format json).
      Check(variants[1].Find("--format") == "json" && texts[0].empty() == texts[1].empty());
      if (!texts[0].empty()) CheckTablesAgree(texts[0], texts[1]);
    }
  }
  // No command touched its input.
  const std::string input = ReadFile(common.input);
  Check(input.size() == size && (size == 0 || std::memcmp(input.data(), data, size) == 0));
  return 0;
}
