#include "core/sitefile.hpp"

#include "core/fields.hpp"
#include "textio/files/files.hpp"
#include "textio/format/parsenumber.hpp"

namespace core {

using textio::Ext;
using textio::Store;
using textio::WrapInteger;

void SiteReader::ReadLine(std::string& line) {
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

SINGLE ParseCoordinate(std::string_view field) {
  return Store(Ext(textio::ParseNumber(field)));
}

}  // namespace

INTEGER ReadSiteList(SiteReader& reader, std::string& line, PointArray& sites,
                     PointArray& work, Fields& fields) {
  INTEGER n = 0;
  do {
    n = WrapInteger(n + 1);
    SplitFields(line, fields);
    const Point site{ParseCoordinate(fields.First()), ParseCoordinate(fields.Second())};
    if (n > kMaxSites) textio::RunError(textio::err::kSubscriptOutOfRange);
    sites(n) = site;
    work(n) = site;
    fields.Keep(line);
    reader.ReadLine(line);
  } while (!line.empty());
  return n;
}

INTEGER SelectFlaggedSites(INTEGER n, const PointArray& sites, std::string_view line,
                           Fields& fields, PointArray& work) {
  SplitFields(line, fields);
  // Every site is written to the next free slot and kept there only when
  // flagged: about half the sites are, so a branch would guess wrong half
  // the time. Slot k + 1 <= c always exists.
  INTEGER k = 0;
  for (INTEGER c = 2; c <= n + 1; ++c) {
    work(k + 1) = sites(c - 1);
    k = static_cast<INTEGER>(k + (fields.IsOne(c) ? 1 : 0));
  }
  for (INTEGER i = k + 1; i <= PointArray::kCapacity; ++i) work(i) = Point{0, 0};
  return k;
}

void ReadFirstLine(SiteData& data) {
  data.fields.Keep(data.line);
  data.reader.ReadLine(data.line);
}

void ReadSites(SiteData& data) {
  data.n = ReadSiteList(data.reader, data.line, data.sites, data.work, data.fields);
}

void ComputeTotalArea(SiteData& data, const YearParams& params) {
  data.total_area = TotalArea(data.n, data.work, data.scratch, params);
}

bool SelectNextYear(SiteData& data, YearResult& year) {
  data.fields.Keep(data.line);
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
