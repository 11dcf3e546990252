/*
 * Runs the reading steps over one shared SiteData, each starting from the line and arrays left by
 * the step before. The total must be computed before the first year, whose selection overwrites
 * work.
 */
#include "core/sitedata.hpp"

namespace core {

void ReadFirstLine(SiteData& data) { data.reader.ReadLine(data.line); }

void ReadSites(SiteData& data) {
  data.n = ReadSiteList(data.reader, data.line, data.sites, data.work, data.fields);
}

void ComputeTotalArea(SiteData& data, textio::Ext unit_divisor) {
  data.total_area = TotalArea(data.n, data.work, data.scratch, unit_divisor);
}

bool EvaluateNextYear(SiteData& data, const YearParams& params, Year& year) {
  // On false, year still holds the previous record's values.
  if (!data.reader.NextYearRecord(data.line)) return false;
  year.k = SelectFlaggedSites(data.n, data.sites, data.line, data.fields, data.work);
  year.area = EvaluateYear(year.k, data.work, data.scratch, params, &year.outcome);
  year.field1 = data.fields(1);
  return true;
}

}  // namespace core
