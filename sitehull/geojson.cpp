/*
 * Builds one JSON object piece by piece in the Output's waiting text. The constructor settles the
 * coordinates: to_degrees_ is set for longitude/latitude or left empty for the plane's own, and
 * both the opening members and the positions follow it. Sites must be called first, as it opens
 * the object and its features array; Year then adds one feature a call, and End closes both. Year
 * also spills the buffer, so many years do not pile up in memory.
 */
#include "sitehull/geojson.hpp"

#include "sitehull/files.hpp"
#include "sitehull/floattext.hpp"
#include "sitehull/text.hpp"
#include "sitehull/year_columns.hpp"

namespace sitehull {
namespace {

// The "crs" member's name: the plane's EPSG code as GDAL writes it, or its
// system's WKT, or a local engineering system in the site file's unit.
std::string CrsName(const Plane& plane) {
  if (!plane.HasSystem()) return LocalSystemWkt(plane.unit);
  if (!plane.epsg.empty()) return "urn:ogc:def:crs:EPSG::" + plane.epsg;
  return plane.wkt;
}

}  // namespace

GeoJsonWriter::GeoJsonWriter(Output& out, const Rules& rules, const Plane& plane, bool native)
    : out_(out), rules_(rules), plane_(plane) {
  if (plane.HasSystem() && !native) to_degrees_ = ToLongitudeLatitude(plane);
}

void GeoJsonWriter::AppendPosition(std::string& text, const Point& p) const {
  text += '[';
  if (to_degrees_) {
    // Apply overwrites its arguments, so it gets copies and the error can still quote the plane's
    // values.
    double x = p.x, y = p.y;
    if (!to_degrees_->Apply(x, y)) {
      throw SinkError{"the point (" + FixedText(p.x, 2) + ", " + FixedText(p.y, 2) + ") has no longitude/latitude in " +
                      plane_.Describe() + " (--native keeps the plane's coordinates)"};
    }
    AppendDouble(text, x);
    text += ", ";
    AppendDouble(text, y);
  } else {
    AppendFloat(text, p.x);
    text += ", ";
    AppendFloat(text, p.y);
  }
  text += ']';
}

// Polygon (closed ring) for three or more points, LineString for two,
// Point for one, null for none.
void GeoJsonWriter::AppendGeometry(std::string& text, std::span<const Point> shape) const {
  if (shape.empty()) {
    text += "null";
    return;
  }
  if (shape.size() == 1) {
    text += "{\"type\": \"Point\", \"coordinates\": ";
    AppendPosition(text, shape[0]);
    text += '}';
    return;
  }
  const bool polygon = shape.size() >= 3;
  text += polygon ? "{\"type\": \"Polygon\", \"coordinates\": [[" : "{\"type\": \"LineString\", \"coordinates\": [";
  for (const Point& p : shape) {
    AppendPosition(text, p);
    text += ", ";
  }
  // A ring ends on its first point: A, B, C is written A, B, C, A. The separator left by the loop
  // is the one this last position needs.
  if (polygon) {
    AppendPosition(text, shape[0]);
    text += "]]}";
  } else {
    // Nothing follows the second point, so the last comma and blank go; JSON allows no trailing
    // comma.
    text.resize(text.size() - 2);
    text += "]}";
  }
}


void GeoJsonWriter::Sites(const SiteSet& sites) {
  std::string& text = out_.text();
  text += "{\"type\": \"FeatureCollection\", \"name\": \"sitehull\",\n";
  if (!to_degrees_) {
    text += "\"crs\": {\"type\": \"name\", \"properties\": {\"name\": ";
    AppendJsonString(text, CrsName(plane_));
    text += "}},\n";
  }
  text += "\"features\": [\n";
  for (std::size_t i = 0; i < sites.sites.size(); ++i) {
    text += "{\"type\": \"Feature\", \"properties\": {\"kind\": \"site\", \"site\": ";
    AppendInteger(text, static_cast<long long>(i + 1));
    text += "}, \"geometry\": ";
    // A span of one point, which AppendGeometry writes as a Point.
    AppendGeometry(text, sites.sites.subspan(i, 1));
    text += "},\n";
  }
  // Follows the sites' trailing comma and ends without one, so the array is valid with no sites or
  // no years.
  text += "{\"type\": \"Feature\", \"properties\": {\"kind\": \"total\", ";
  AppendJsonString(text, "area_" + std::string(rules_.area_symbol));
  text += ": ";
  AppendFloat(text, sites.total_area);
  text += ", \"vertices\": ";
  AppendInteger(text, static_cast<long long>(sites.total_hull.size()));
  text += ", \"exact_area\": ";
  AppendDouble(text, sites.exact_total_area);
  text += ", \"exact_vertices\": ";
  AppendInteger(text, static_cast<long long>(sites.exact_total_hull.size()));
  text += "}, \"geometry\": ";
  AppendGeometry(text, sites.total_hull);
  text += '}';
}

void GeoJsonWriter::Year(const YearView& year) {
  std::string& text = out_.text();
  // The comma goes ahead of the feature, since neither Sites nor an earlier Year leaves one.
  text += ",\n{\"type\": \"Feature\", \"properties\": {\"kind\": \"year\", ";
  AppendYearMembers(text, year, rules_);
  text += "}, \"geometry\": ";
  AppendGeometry(text, year.shape);
  text += '}';
  out_.Spill();
}

// Only fills the buffer; the Output's Finish or Commit writes it out.
void GeoJsonWriter::End() { out_.text() += "\n]}\n"; }

// The writer keeps references to the output, rules and plane, which must outlive it.
std::unique_ptr<YearSink> MakeGeoJsonWriter(const SinkContext& context) {
  return std::make_unique<GeoJsonWriter>(context.out, context.rules, context.plane,
                                         context.options.Find("--native").has_value());
}

}  // namespace sitehull
