#pragma once
// Site files made from random sites, and the report each program must write
// for them: every value from the exact model (tests/exact_reference.hpp),
// the text through the production output statements, whose formatting the
// formatting tests verify on their own. Used by the golden fixtures' tool and
// by the end-to-end tests that compare the programs with the model.
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "hulrep/report.hpp"
#include "patchsum/report.hpp"
#include "tests/exact_reference.hpp"
#include "tests/memory_target.hpp"
#include "tests/random_sites.hpp"
#include "textio/format/print.hpp"

namespace testing_support {

struct YearLine {
  std::string year;          // field 1, as written
  std::vector<bool> flags;   // one per site
};

struct SiteFile {
  std::vector<Site> sites;
  std::vector<YearLine> years;
};

// The file's bytes: one site per line, the empty separator, one year record
// per line with a flag for every site; lines end in CR LF.
inline std::string SiteFileText(const SiteFile& file) {
  std::string text;
  for (const Site& s : file.sites) text += s.x.text + " " + s.y.text + "\r\n";
  text += "\r\n";
  for (const YearLine& y : file.years) {
    text += y.year;
    for (const bool flag : y.flags) text += flag ? " 1" : " 0";
    text += "\r\n";
  }
  return text;
}

// `count` year records from `first` on, one a year, with few flagged sites
// mostly and now and then many.
inline std::vector<YearLine> RandomYears(RandomSites& random, int sites, int first, int count) {
  std::vector<YearLine> years;
  for (int i = 0; i < count; ++i) {
    YearLine line{std::to_string(first + i), std::vector<bool>(static_cast<std::size_t>(sites), false)};
    const int kind = random.Uniform(0, 9);
    const int k = kind < 7 ? random.Uniform(0, std::min(sites, 4))
                           : random.Uniform(0, sites);
    for (int j = 0; j < k; ++j) line.flags[static_cast<std::size_t>(random.Uniform(0, sites - 1))] = true;
    years.push_back(std::move(line));
  }
  return years;
}

inline exact::SiteSet SiteSetOf(const SiteFile& file) {
  exact::SiteSet set;
  set.sites.push_back({});
  for (const Site& s : file.sites) set.sites.push_back({s.x.value, s.y.value});
  for (const YearLine& y : file.years) set.years.push_back({y.year, y.flags});
  return set;
}

// A year line as each program lays it out, with the values given. (The
// head is the programs' own: it holds no value but the total.)
inline void WriteYearLine(textio::Target& report, exact::Program program, const std::string& year,
                          float area, float share, int k) {
  using textio::ItemEnd;
  using textio::Print;
  const auto fires = static_cast<textio::INTEGER>(k);
  if (program == exact::Program::kPatchsum) {
    Print(report)
        .Text(year, ItemEnd::kZone)
        .Single(area, ItemEnd::kZone)
        .Single(share, ItemEnd::kZone)
        .Integer(fires, ItemEnd::kLine);
  } else {
    // The year fields here are whole numbers, exact as SINGLE.
    Print(report).Using("####").Single(static_cast<float>(std::strtod(year.c_str(), nullptr)), ItemEnd::kJoined);
    Print(report).Using("####.##").Single(area, ItemEnd::kJoined);
    Print(report).Using("####.##").Single(share, ItemEnd::kJoined);
    Print(report).Using("###").Integer(fires, ItemEnd::kLine);
  }
}

// The report that `program` writes for `file`, or nothing when the model
// meets a run-time error on the way (such runs are the error tests' subject).
inline std::optional<std::string> ExpectedReport(exact::Program program, const SiteFile& file) {
  const exact::RunOutcome run = exact::EvaluateRun(program, SiteSetOf(file));
  if (run.total_error != 0) return std::nullopt;
  textio::testing::MemoryTarget report(textio::testing::MemoryTarget::kChannelWidth, "\r\n");
  if (program == exact::Program::kPatchsum) {
    patchsum::WriteReportHead(report, run.total);
  } else {
    hulrep::WriteReportHead(report, run.total);
  }
  for (std::size_t i = 0; i < run.years.size(); ++i) {
    const exact::YearOutcome& y = run.years[i];
    if (y.error != 0) return std::nullopt;
    WriteYearLine(report, program, file.years[i].year, y.area, y.share, y.k);
  }
  return report.text();
}

// The golden fixtures: for each program and unit, 99 sites at real map
// magnitudes with fractional coordinates and a few hundred years, from a
// fixed seed. tests/tools/make_golden_fixtures writes them; the golden
// tests check that the files still match what this makes.
struct GoldenMap {
  const char* path;  // under tests/fixtures, without .sites / .expected
  exact::Program program;
};

inline constexpr GoldenMap kGoldenMaps[] = {
    {"patchsum/map_feet", exact::Program::kPatchsum},
    {"hulrep/map_feet", exact::Program::kHulrepFeet},
    {"hulrep/map_metres", exact::Program::kHulrepMetres},
};

inline SiteFile GoldenSiteFile(const GoldenMap& map) {
  RandomSites random(0x5173 + static_cast<std::uint64_t>(map.program));
  // Sites over some 5 miles (or 8 km) as fires in a park; feet written
  // with two decimals, metres with one.
  const bool metres = map.program == exact::Program::kHulrepMetres;
  RandomSites::Frame frame = metres ? random.UtmMetres(4000) : random.StatePlaneFeet(13000);
  frame.decimals = metres ? 1 : 2;
  SiteFile file;
  while (file.sites.size() < 99) {
    // A few clusters, each its own shape, so the years see clouds, lines,
    // repeated sites and level rows.
    RandomSites::Frame cluster = frame;
    cluster.x += random.Real(-1, 1) * frame.spread;
    cluster.y += random.Real(-1, 1) * frame.spread;
    cluster.spread = frame.spread * std::pow(10.0, random.Real(-3, 0));
    for (Site& s : random.Sites(std::min<int>(11, 99 - static_cast<int>(file.sites.size())), cluster)) {
      file.sites.push_back(std::move(s));
    }
  }
  file.years = RandomYears(random, 99, 1700, 320);
  return file;
}

}  // namespace testing_support
