#include "sitehull/geojson.hpp"

#include "sitehull/files.hpp"
#include "sitehull/floattext.hpp"
#include "sitehull/text.hpp"
#include "sitehull/year_columns.hpp"

namespace sitehull {
namespace {

// The plane of the site file as a local engineering coordinate system.
std::string PlaneWkt(const Rules& rules) {
  const bool feet = rules.unit == Unit::kFeet;
  return std::string("ENGCRS[\"site file plane, ") + (feet ? "feet" : "metres") +
         "\",EDATUM[\"site file\"],CS[Cartesian,2],"
         "AXIS[\"easting (x)\",east,ORDER[1]],AXIS[\"northing (y)\",north,ORDER[2]],"
         "LENGTHUNIT[" + (feet ? "\"foot\",0.3048" : "\"metre\",1") + "]]";
}

void AppendPosition(std::string& text, const Point& p) {
  text += '[';
  AppendFloat(text, p.x);
  text += ", ";
  AppendFloat(text, p.y);
  text += ']';
}

// Polygon (closed ring) for three or more points, LineString for two,
// Point for one, null for none.
void AppendGeometry(std::string& text, std::span<const Point> shape) {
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
  if (polygon) {
    AppendPosition(text, shape[0]);
    text += "]]}";
  } else {
    text.resize(text.size() - 2);
    text += "]}";
  }
}

}  // namespace

void GeoJsonWriter::Sites(const SiteSet& sites) {
  std::string& text = out_.text();
  text += "{\"type\": \"FeatureCollection\", \"name\": \"sitehull\",\n\"crs\": {\"type\": \"name\", \"properties\": {\"name\": ";
  AppendJsonString(text, PlaneWkt(rules_));
  text += "}},\n\"features\": [\n";
  for (std::size_t i = 0; i < sites.sites.size(); ++i) {
    text += "{\"type\": \"Feature\", \"properties\": {\"kind\": \"site\", \"site\": ";
    AppendInteger(text, static_cast<long long>(i + 1));
    text += "}, \"geometry\": ";
    AppendGeometry(text, sites.sites.subspan(i, 1));
    text += "},\n";
  }
  text += "{\"type\": \"Feature\", \"properties\": {\"kind\": \"total\", \"area\": ";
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
  text += ",\n{\"type\": \"Feature\", \"properties\": {\"kind\": \"year\", ";
  AppendYearMembers(text, year);
  text += "}, \"geometry\": ";
  AppendGeometry(text, year.shape);
  text += '}';
  out_.Spill();
}

void GeoJsonWriter::End() { out_.text() += "\n]}\n"; }

std::unique_ptr<YearSink> MakeGeoJsonWriter(const SinkContext& context) {
  return std::make_unique<GeoJsonWriter>(context.out, context.rules);
}

}  // namespace sitehull
