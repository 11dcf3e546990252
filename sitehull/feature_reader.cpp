/*
 * Turns the features of a GDAL layer into year, site and coordinates, or into a text saying why a
 * feature is refused. FindFields works once on the layer's definition: it settles which fields
 * hold the values and throws LayerError when the options and the layer do not agree. Take then
 * works feature by feature with such indices, reading year, site and coordinates in that order and
 * stopping at the first that fails. A bad feature thus yields a refusal, not an exception, and its
 * reason travels up through the `why` strings of the helpers.
 */
#include "sitehull/feature_reader.hpp"

#include <ogrsf_frmts.h>

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "sitehull/message.hpp"

namespace sitehull {
namespace {

// The names GDAL's users give coordinate columns, x first, compared without
// regard to case; the first pair of the list that the layer has is taken.
struct ColumnPair {
  const char* x;
  const char* y;
  bool degrees;  // longitude/latitude
};
constexpr ColumnPair kUsualColumns[] = {
    {"x", "y", false},          {"easting", "northing", false}, {"lon", "lat", true},
    {"long", "lat", true},      {"lng", "lat", true},           {"longitude", "latitude", true},
};

// Years beyond this are no calendar years (and keep every range countable).
constexpr std::int64_t kLatestYear = 999'999'999;

// The result is a view into the caller's characters, so it lasts no longer than they do.
std::string_view Trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// A whole decimal number, or nullopt.
template <class T>
std::optional<T> WholeNumber(std::string_view text) {
  T value{};
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, value);
  // Parsing must use up the whole text, so "12a" gives nullopt, as does a number out of T's range.
  // For double, "12.5" and "1e3" pass too: what is whole is the text, not the value.
  if (error != std::errc() || at != end || text.empty()) return std::nullopt;
  return value;
}

int FieldIndex(const OGRFeatureDefn& definition, const std::string& name) {
  // Exact spelling first, then regardless of case (GDAL's GetFieldIndex).
  const int exact = definition.GetFieldIndexCaseSensitive(name.c_str());
  return exact >= 0 ? exact : definition.GetFieldIndex(name.c_str());
}

std::string FieldList(const OGRFeatureDefn& definition) {
  std::string names;
  for (int i = 0; i < definition.GetFieldCount(); ++i) {
    names += (i ? ", " : "") + Printable(definition.GetFieldDefn(i)->GetNameRef());
  }
  return names.empty() ? "none" : names;
}

int NamedField(const OGRFeatureDefn& definition, const std::string& name, const std::string& what) {
  const int index = FieldIndex(definition, name);
  if (index < 0) {
    throw LayerError{"no field " + Printable(name) + " for the " + what + " (the layer's fields: " +
                     FieldList(definition) + ")"};
  }
  return index;
}

// A coordinate column's value, or false with `why`.
bool ColumnCoordinate(const OGRFeature& feature, int index, double& value, std::string& why) {
  // The view points into a string owned by GDAL that may not outlive the next field access, so it
  // is used up before another field is read. An unset or null field becomes "" and ends as "no
  // coordinate".
  const std::string_view text = Trimmed(feature.IsFieldSetAndNotNull(index) ? feature.GetFieldAsString(index) : "");
  if (text.empty()) {
    why = "no coordinate";
    return false;
  }
  const auto number = CoordinateOfText(text);
  if (!number) {
    why = "'" + Printable(text) + "' is not a number";
    return false;
  }
  value = *number;
  // from_chars reads "inf" and "nan" as doubles, so a text that parsed can still fail here.
  if (!std::isfinite(value)) {
    why = "a coordinate that is not finite";
    return false;
  }
  return true;
}

// A point geometry's coordinates, or `why` it has none.
void GeometryCoordinates(const OGRFeature& feature, double& x, double& y, std::string& why) {
  // Failure is told only by a non-empty `why`, which must therefore be empty on entry.
  const OGRGeometry* geometry = feature.GetGeometryRef();
  if (!geometry) {
    why = "no geometry";
    return;
  }
  // Flattening drops the Z and M variants, so a point with a height passes; a multipoint is
  // refused even if it holds one point.
  if (wkbFlatten(geometry->getGeometryType()) != wkbPoint) {
    why = std::string("a ") + OGRGeometryTypeToName(geometry->getGeometryType()) + ", not a point";
    return;
  }
  if (geometry->IsEmpty()) {
    why = "an empty point";
    return;
  }
  const auto* point = geometry->toPoint();
  x = point->getX();
  y = point->getY();
  if (!std::isfinite(x) || !std::isfinite(y)) why = "a coordinate that is not finite";
}

}  // namespace

std::optional<std::int64_t> YearOfText(std::string_view text) {
  text = Trimmed(text);
  if (const auto whole = WholeNumber<std::int64_t>(text)) {
    if (std::abs(*whole) <= kLatestYear) return whole;
    return std::nullopt;
  }
  std::size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
  // Room for a month and a day must follow the year: in "1990-07-14" digits is 4, the month starts
  // at 5, the second separator is at 7 and the day at 8, so 4 + 6 = 10 characters are needed. This
  // also keeps the indexing below within the text.
  if (digits < 4 || digits + 6 > text.size()) return std::nullopt;
  const char separator = text[digits];
  if (separator != '-' && separator != '/') return std::nullopt;
  const auto two = [&](std::size_t at) { return WholeNumber<int>(text.substr(at, 2)); };
  const auto month = two(digits + 1), day = two(digits + 4);
  // The day is held against 31 whatever the month, so 1990-02-31 still gives 1990.
  if (!month || !day || text[digits + 3] != separator || *month < 1 || *month > 12 || *day < 1 || *day > 31) {
    return std::nullopt;
  }
  const std::string_view rest = text.substr(digits + 6);
  // What follows the T or space is not examined, since only the year is returned.
  if (!rest.empty() && rest.front() != 'T' && rest.front() != ' ') return std::nullopt;
  const auto year = WholeNumber<std::int64_t>(text.substr(0, digits));
  return year && *year <= kLatestYear ? year : std::nullopt;
}

std::optional<double> CoordinateOfText(std::string_view text) { return WholeNumber<double>(Trimmed(text)); }

LayerFields FindFields(const OGRFeatureDefn& definition, const LayerOptions& options, bool csv) {
  LayerFields fields;
  if (options.year_field.empty()) {
    fields.year = FieldIndex(definition, "year");
    if (fields.year < 0) {
      throw LayerError{"no field named year: name the year's field with --year-field (the layer's fields: " +
                       FieldList(definition) + ")"};
    }
  } else {
    fields.year = NamedField(definition, options.year_field, "year");
  }
  if (!options.site_field.empty()) fields.site = NamedField(definition, options.site_field, "site");
  // Without a CSV, column names are refused rather than ignored, and fields.x is not assigned;
  // Coordinates reads the geometry when x is negative.
  if (!csv) {
    if (!options.x_field.empty() || !options.y_field.empty()) {
      throw LayerError{"--x-field and --y-field name a CSV's coordinate columns; this layer has geometries"};
    }
    return fields;
  }
  if (!options.x_field.empty() || !options.y_field.empty()) {
    if (options.x_field.empty() || options.y_field.empty()) {
      throw LayerError{"--x-field and --y-field name the coordinate columns together"};
    }
    fields.x = NamedField(definition, options.x_field, "x coordinate");
    fields.y = NamedField(definition, options.y_field, "y coordinate");
    // Columns named by the user still learn from the list whether they are degrees: LON with LAT
    // matches lon/lat, regardless of case.
    for (const ColumnPair& pair : kUsualColumns) {
      if (EQUAL(options.x_field.c_str(), pair.x) && EQUAL(options.y_field.c_str(), pair.y)) {
        fields.degrees = pair.degrees;
      }
    }
    return fields;
  }
  for (const ColumnPair& pair : kUsualColumns) {
    const int x = definition.GetFieldIndex(pair.x), y = definition.GetFieldIndex(pair.y);
    // Both columns must come from one pair: a layer with x, lon and lat but no y gets lon/lat.
    if (x >= 0 && y >= 0) {
      fields.x = x;
      fields.y = y;
      fields.degrees = pair.degrees;
      return fields;
    }
  }
  if (definition.GetGeomFieldCount() > 0) return fields;  // a geometry column (WKT)
  throw LayerError{"no coordinate columns (x/y, easting/northing, lon/lat, longitude/latitude): name them "
                   "with --x-field and --y-field (the layer's fields: " + FieldList(definition) + ")"};
}

Taken FeatureReader::Take(const OGRFeature& feature) const {
  Taken taken;
  std::string where, why;
  if (!Year(feature, taken.year, why)) {
    taken.refusal = Refusal(feature, FieldText(fields_.year), why);
    return taken;
  }
  if (fields_.site >= 0) {
    // Only an unset or null site is refused here; an empty text passes as a site.
    if (!feature.IsFieldSetAndNotNull(fields_.site)) {
      taken.refusal = Refusal(feature, FieldText(fields_.site), "no site");
      return taken;
    }
    taken.site = feature.GetFieldAsString(fields_.site);
  }
  if (!Coordinates(feature, taken.x, taken.y, where, why)) taken.refusal = Refusal(feature, where, why);
  return taken;
}

std::string FeatureReader::Refusal(const OGRFeature& feature, std::string_view where, std::string_view why) {
  // Gives, for example, "FID 7, geometry: no geometry".
  return "FID " + std::to_string(feature.GetFID()) + ", " + std::string(where) + ": " + std::string(why);
}

bool FeatureReader::Coordinates(const OGRFeature& feature, double& x, double& y, std::string& where,
                                std::string& why) const {
  // The column helpers return true on success, so y is read only once x is good, and `where` names
  // the column that failed. The result relies on `why` arriving empty, which holds in Take because
  // Year writes it only when it fails.
  if (fields_.x < 0) {
    where = "geometry";
    GeometryCoordinates(feature, x, y, why);
  } else if (!ColumnCoordinate(feature, fields_.x, x, why)) {
    where = FieldText(fields_.x);
  } else if (!ColumnCoordinate(feature, fields_.y, y, why)) {
    where = FieldText(fields_.y);
  }
  return why.empty();
}


std::string FeatureReader::FieldText(int index) const {
  return "field " + Printable(definition_.GetFieldDefn(index)->GetNameRef());
}


bool FeatureReader::Year(const OGRFeature& feature, std::int64_t& year, std::string& why) const {
  const int index = fields_.year;
  if (!feature.IsFieldSetAndNotNull(index)) {
    why = "no year";
    return false;
  }
  // Each break leads to the "is not a year" message at the end.
  switch (definition_.GetFieldDefn(index)->GetType()) {
    case OFTInteger:
    case OFTInteger64: {
      year = feature.GetFieldAsInteger64(index);
      if (std::abs(year) > kLatestYear) break;
      return true;
    }
    case OFTReal: {
      const double value = feature.GetFieldAsDouble(index);
      // The negated comparison also refuses NaN, and the bound keeps the cast in range: 1990.0
      // gives 1990, while 1990.5 is refused.
      if (!(std::fabs(value) <= kLatestYear) || value != std::floor(value)) break;
      year = static_cast<std::int64_t>(value);
      return true;
    }
    case OFTDate:
    case OFTDateTime: {
      int date_year, month, day, hour, minute, zone;
      float second;
      if (!feature.GetFieldAsDateTime(index, &date_year, &month, &day, &hour, &minute, &second, &zone)) break;
      year = date_year;
      return true;
    }
    default:
      // A blank text counts as a missing year, like a null, not as a malformed one.
      if (Trimmed(feature.GetFieldAsString(index)).empty()) {
        why = "no year";
        return false;
      }
      if (const auto parsed = YearOfText(feature.GetFieldAsString(index))) {
        year = *parsed;
        return true;
      }
  }
  why = "'" + Printable(feature.GetFieldAsString(index)) + "' is not a year (a whole number, or a date such as 1990-07-14)";
  return false;
}


}  // namespace sitehull
