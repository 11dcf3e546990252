#pragma once
// The sites, the hull of all sites and every year as a GeoJSON
// FeatureCollection in the site file's own plane coordinates. Its "crs"
// member names a local engineering (projected, not geographic) coordinate
// system in WKT, in feet or metres, which GDAL and QGIS read.
//
// Features, in order: one Point per site ("kind": "site", "site": i); the
// total hull ("kind": "total", "area", "vertices"); one per year record
// ("kind": "year" and the table's values), whose geometry is the Polygon of
// its hull, the LineString of a strip, the Point of a single site, or null
// for none. A hull of fewer than three vertices (sites on one line) is a
// LineString or a Point as well.
#include <memory>

#include "sitehull/sink.hpp"

namespace sitehull {

class GeoJsonWriter final : public YearSink {
 public:
  GeoJsonWriter(Output& out, const Rules& rules) : out_(out), rules_(rules) {}
  void Sites(const SiteSet& sites) override;
  void Year(const YearView& year) override;
  void End() override;

 private:
  Output& out_;
  const Rules& rules_;
};

std::unique_ptr<YearSink> MakeGeoJsonWriter(const SinkContext& context);

}  // namespace sitehull
