#include "core/sitefile.hpp"

#include <algorithm>

#include "core/fields.hpp"
#include "textio/files/files.hpp"
#include "textio/format/parsenumber.hpp"

namespace core {

using textio::Ext;
using textio::Store;

void SiteReader::ReadLine(std::string& line) {
  fields_.Keep(line);
  if (empty_ahead_ > 0) {
    --empty_ahead_;
    line.clear();
  } else if (line_ahead_) {
    line_ahead_ = false;
    line.swap(ahead_);  // a long line is handed over, not copied
  } else {
    textio::ReadRecord(channel_, line);
  }
  ++line_number_;
}

bool SiteReader::NextYearRecord(std::string& line) {
  fields_.Keep(line);  // the line is about to change (also when reading ahead fails)
  if (empty_ahead_ == 0 && !line_ahead_) {
    // Look ahead past empty lines: they are records only when a non-empty
    // line follows them.
    for (;;) {
      if (textio::AtEndOfFile(channel_) != 0) {
        empty_ahead_ = 0;  // trailing empty lines are not records
        return false;
      }
      textio::ReadRecord(channel_, ahead_);
      if (!ahead_.empty()) break;
      ++empty_ahead_;
    }
    line_ahead_ = true;
  }
  ReadLine(line);
  return true;
}

namespace {

// A coordinate's text as its nearest double, and that double stored.
struct Coordinate {
  double written;
  SINGLE stored;
};

Coordinate ParseCoordinate(std::string_view field) {
  const double written = textio::ParseNumber(field);
  return {written, Store(Ext(written))};
}

}  // namespace

std::size_t ReadSiteList(SiteReader& reader, std::string& line, SiteStore& store) {
  Fields& fields = reader.fields();
  do {
    SplitFields(line, fields);
    const Coordinate x = ParseCoordinate(fields.First());
    const Coordinate y = ParseCoordinate(fields.Second());
    store.Add(Point{x.stored, y.stored});
    store.AddWritten(WrittenPoint{x.written, y.written});
    reader.ReadLine(line);
  } while (!line.empty());
  return store.Count();
}

INTEGER ReadSiteList(SiteReader& reader, std::string& line, PointArray& sites,
                     PointArray& work, WrittenArray* written) {
  FixedSites store(sites, work, written);
  return static_cast<INTEGER>(ReadSiteList(reader, line, store));
}

std::size_t SelectFlaggedSites(std::span<const Point> sites, std::string_view line, Fields& fields,
                               std::span<Point> work) {
  SplitFields(line, fields);
  // Every site is written to the next free slot and kept there only when
  // flagged: about half the sites are, so a branch would guess wrong half
  // the time. Slot k <= c always exists.
  const std::span<const unsigned char> flag_of_site = fields.Ones(sites.size() + 1).subspan(2);
  std::size_t k = 0;
  for (std::size_t c = 0; c < sites.size(); ++c) {
    work[k] = sites[c];
    k += flag_of_site[c];
  }
  std::fill(work.begin() + static_cast<std::ptrdiff_t>(k), work.end(), Point{0, 0});
  return k;
}

INTEGER SelectFlaggedSites(INTEGER n, const PointArray& sites, std::string_view line,
                           Fields& fields, PointArray& work) {
  if (n > kMaxSites) textio::RunError(textio::err::kSubscriptOutOfRange);
  const std::size_t count = n > 0 ? static_cast<std::size_t>(n) : 0;
  return static_cast<INTEGER>(
      SelectFlaggedSites(sites.Span().first(count), line, fields, work.Span()));
}

void ReadFirstLine(SiteData& data) { data.reader.ReadLine(data.line); }

void ReadSites(SiteData& data) {
  data.n = ReadSiteList(data.reader, data.line, data.sites, data.work, &data.written);
}

void ComputeTotalArea(SiteData& data, const YearParams& params) {
  data.total_area = TotalArea(data.n, data.work, data.scratch, params);
}

bool SelectNextYear(SiteData& data, YearResult& year) {
  if (!data.reader.NextYearRecord(data.line)) return false;
  year.k = SelectFlaggedSites(data.n, data.sites, data.line, data.fields, data.work);
  year.field1 = data.fields.First();
  return true;
}

bool EvaluateNextYear(SiteData& data, const YearParams& params, YearResult& year) {
  if (!SelectNextYear(data, year)) return false;
  year.area = EvaluateYear(year.k, data.work, data.scratch, params, &year.outcome);
  return true;
}

}  // namespace core
