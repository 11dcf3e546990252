#pragma once
// The site file and all that its reading keeps for a whole run: a site list,
// an exactly empty separator line, then one year record per line. Both
// programs read it through one SiteData in the same order:
//
//   SiteData data(channel);
//   ReadFirstLine(data);                 // site 1, whatever the line holds
//   ReadSites(data);                     // the rest of the site list
//   ComputeTotalArea(data, params);      // the hull of all sites
//   ... the report's head ...
//   YearResult year;
//   while (EvaluateNextYear(data, params, year)) { ... the year's report ... }
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/arrays.hpp"
#include "core/fields.hpp"
#include "core/site_store.hpp"
#include "core/year.hpp"

namespace core {

// The lines of the site file on an open input channel.
//
// Every line after the separator is a year record, the last line of the file
// included, except that empty lines (length 0) at the very end of the file
// are not: they are counted while looking ahead (never stored, so a long run
// of them costs no memory) and dropped at the end. An empty line that a
// non-empty line follows later is a year record like any other.
//
// Every line is split into the reader's `fields`, which refer into the line
// split last; moving to the next line keeps first what the fields hold of
// the current one (Fields::Keep), so the callers never do.
class SiteReader {
 public:
  SiteReader(int channel, Fields& fields) : channel_(channel), fields_(fields) {}

  // The fields of the lines read (never cleared: see SplitFields).
  Fields& fields() { return fields_; }

  // Moves `line` to the next line: first the lines that NextYearRecord has
  // read ahead and not handed out, then the next line of the channel. At the
  // end of the file raises error 62 with `line` unchanged; passes on
  // ReadRecord's errors. (A program that restarts its reading after a
  // trapped error re-reads the next unread line through this.)
  void ReadLine(std::string& line);

  // The next year record into `line`; false, with `line` unchanged, when only
  // empty lines or nothing are left. Passes on ReadRecord's errors.
  bool NextYearRecord(std::string& line);

  // The number of the line handed out last (1 for the file's first line),
  // counting lines as ReadRecord ends them; 0 before the first.
  std::uint64_t LineNumber() const { return line_number_; }

 private:
  int channel_;
  Fields& fields_;
  std::uint64_t line_number_ = 0;
  std::uint64_t empty_ahead_ = 0;  // empty lines read ahead, handed out first
  bool line_ahead_ = false;        // then this non-empty line that ended them
  std::string ahead_;
};

// The site file being read and what its reading keeps for the whole run.
// The programs' storage: 100-slot arrays, 100 fields.
struct SiteData {
  explicit SiteData(int channel) : reader(channel, fields) {}

  Fields fields;
  SiteReader reader;
  std::string line;  // the line read last
  INTEGER n = 0;     // sites in the site list
  PointArray sites;
  WrittenArray written;  // the sites as written, beside their stored values
  PointArray work;
  Point scratch;
  SINGLE total_area = 0;
};

// One year record, its flagged sites selected (and, after EvaluateNextYear,
// its area evaluated).
struct YearResult {
  INTEGER k = 0;             // its flagged sites
  SINGLE area = 0;           // its area in the reported unit
  std::string_view field1;   // field 1 of the record (valid until the next line is read)
  YearOutcome outcome = {};  // the rule that gave the area, the hull's vertices
};

// The first line of the site list into data.line (error 62 when there is none).
void ReadFirstLine(SiteData& data);

// The site list, from the first line in data.line on, into sites and work
// (see ReadSiteList).
void ReadSites(SiteData& data);

// total_area: the hull area of all sites in the reported unit (TotalArea).
void ComputeTotalArea(SiteData& data, const YearParams& params);

// Reads the next year record and selects its flagged sites into work(1..k)
// in site order (see SelectFlaggedSites); sets year.k and year.field1. False
// when no year record is left.
bool SelectNextYear(SiteData& data, YearResult& year);

// SelectNextYear, then the year's area by EvaluateYear into year.area and
// its rule into year.outcome (a hull's vertices are then in
// work(1..vertices)).
bool EvaluateNextYear(SiteData& data, const YearParams& params, YearResult& year);

// Reads the site list into `store`. `line` must hold the file's first line,
// which is site 1 whatever it holds; each line is split into the reader's
// fields and site i is (ParseNumber(field 1), ParseNumber(field 2)), each
// stored as a SINGLE; the store is handed the parsed doubles too, the site
// as written. Stops after reading the first line of length 0 (a line of
// blanks is a site), which is then in `line`. Returns N >= 1.
//
// Errors: the store's 9 when a site does not fit; 62 when the file ends
// before the separator; ParseNumber's 6 and 13; 6 for a coordinate beyond
// the SINGLE range.
std::size_t ReadSiteList(SiteReader& reader, std::string& line, SiteStore& store);

// The same into the programs' arrays, sites(i) and work(i) (and the sites
// as written into written(i), when given): error 9 when site 100 would be
// stored (the hull needs work(N + 1)).
INTEGER ReadSiteList(SiteReader& reader, std::string& line, PointArray& sites,
                     PointArray& work, WrittenArray* written = nullptr);

// Splits the year record `line` into `fields` and copies, in site order, the
// sites whose flag, field c + 1 for site c, is exactly "1", from `sites`
// (sites 1..N) into work[0..K-1]; every other element of work becomes
// (0, 0). Fields the record does not have keep what earlier lines left, so
// a short record inherits the missing flags. Returns K. `work` needs at
// least N slots; `fields` room for N + 1 fields (error 9 otherwise).
std::size_t SelectFlaggedSites(std::span<const Point> sites, std::string_view line, Fields& fields,
                               std::span<Point> work);

// The same over the programs' arrays, the sites in sites(1..n), into
// work(1..K); error 9 for an n of 100 or more.
INTEGER SelectFlaggedSites(INTEGER n, const PointArray& sites, std::string_view line,
                           Fields& fields, PointArray& work);

}  // namespace core
