#pragma once
// The sites, the hull of all sites and every year as a GeoJSON
// FeatureCollection with a coordinate system that GIS tools read and
// reproject:
//   - a plane with a known system: longitude/latitude on WGS 84, as RFC 7946
//     asks and web maps read (no "crs" member); with --native the plane's
//     own coordinates, with a "crs" member naming its EPSG code as GDAL
//     writes it ("urn:ogc:def:crs:EPSG::32610"), or its WKT when it has no
//     code;
//   - a plane of no known system (a site file without --crs): its own
//     coordinates, the "crs" member naming a local engineering system in
//     feet or metres.
//
// Features, in order: one Point per site ("kind": "site", "site": i); the
// total hull ("kind": "total", "area_acres" or "area_ha", "vertices"); one
// per year record ("kind": "year" and the table's values), whose geometry
// is the Polygon of its hull, the LineString of a strip, the Point of a
// single site, or null for none. A hull of fewer than three vertices (sites
// on one line) is a LineString or a Point as well.
#include <memory>
#include <optional>

#include "sitehull/plane.hpp"
#include "sitehull/sink.hpp"

namespace sitehull {

class GeoJsonWriter final : public YearSink {
 public:
  // `native`: the plane's own coordinates even when it has a known system.
  GeoJsonWriter(Output& out, const Rules& rules, const Plane& plane, bool native);
  void Sites(const SiteSet& sites) override;
  void Year(const YearView& year) override;
  void End() override;

 private:
  void AppendPosition(std::string& text, const Point& p) const;
  void AppendGeometry(std::string& text, std::span<const Point> shape) const;

  Output& out_;
  const Rules& rules_;
  const Plane& plane_;
  std::optional<Projection> to_degrees_;  // when written in longitude/latitude
};

std::unique_ptr<YearSink> MakeGeoJsonWriter(const SinkContext& context);

}  // namespace sitehull
