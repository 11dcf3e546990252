#pragma once
// The site file being read and all that its reading keeps for a whole run:
// the steps of the reading protocol that both programs take in the same order.
//
//   ReadFirstLine; ReadSites; ComputeTotalArea;
//   ... the report's head ...
//   while (EvaluateNextYear(data, params, year)) { ... the year's report ... }
#include <string>
#include <string_view>

#include "core/arrays.hpp"
#include "core/sitefile.hpp"
#include "core/year.hpp"

namespace core {

struct SiteData {
  explicit SiteData(int channel) : reader(channel) {}

  SiteReader reader;
  std::string line;  // the line read last
  INTEGER n = 0;     // sites in the site list
  PointArray sites;
  PointArray work;
  FieldArray fields;
  Point scratch;
  SINGLE total_area = 0;
};

// One evaluated year record.
struct Year {
  INTEGER k = 0;             // its flagged sites
  SINGLE area = 0;           // its area in the reported unit
  YearOutcome outcome;       // the rule that gave the area, the hull's vertices
  std::string_view field1;   // field 1 of the record as split (valid until the next record)
};

// The first line of the site list (error 62 when there is none).
void ReadFirstLine(SiteData& data);

// The site list after its first line, into sites and work.
void ReadSites(SiteData& data);

// total_area: the hull area of all sites in the reported unit.
void ComputeTotalArea(SiteData& data, textio::Ext unit_divisor);

// Reads the next year record, selects its flagged sites and evaluates its
// area (a hull's vertices are then in work(1..vertices)); false when no year
// record is left.
bool EvaluateNextYear(SiteData& data, const YearParams& params, Year& year);

}  // namespace core
