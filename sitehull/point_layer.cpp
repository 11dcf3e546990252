#include "sitehull/point_layer.hpp"

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "sitehull/gdal.hpp"
#include "sitehull/message.hpp"

namespace sitehull {
namespace {

using core::Point;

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
  if (error != std::errc() || at != end || text.empty()) return std::nullopt;
  return value;
}

// The year of a text: a whole number ("1990", "-44"), or a date or date and
// time that starts with it ("1990-07-14", "1990/07/14", "1990-07-14T10:30").
std::optional<std::int64_t> YearOfText(std::string_view text) {
  text = Trimmed(text);
  if (const auto whole = WholeNumber<std::int64_t>(text)) {
    if (std::abs(*whole) <= kLatestYear) return whole;
    return std::nullopt;
  }
  std::size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
  if (digits < 4 || digits + 6 > text.size()) return std::nullopt;
  const char separator = text[digits];
  if (separator != '-' && separator != '/') return std::nullopt;
  const auto two = [&](std::size_t at) { return WholeNumber<int>(text.substr(at, 2)); };
  const auto month = two(digits + 1), day = two(digits + 4);
  if (!month || !day || text[digits + 3] != separator || *month < 1 || *month > 12 || *day < 1 || *day > 31) {
    return std::nullopt;
  }
  const std::string_view rest = text.substr(digits + 6);
  if (!rest.empty() && rest.front() != 'T' && rest.front() != ' ') return std::nullopt;
  const auto year = WholeNumber<std::int64_t>(text.substr(0, digits));
  return year && *year <= kLatestYear ? year : std::nullopt;
}

// The fields a feature is read from.
struct Fields {
  int year = -1;
  int site = -1;  // -1: sites by location
  int x = -1, y = -1;  // -1: the geometry
  bool degrees = false;  // the columns are longitude/latitude
};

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

Fields FindFields(const OGRFeatureDefn& definition, const LayerOptions& options, bool csv) {
  Fields fields;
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
    for (const ColumnPair& pair : kUsualColumns) {
      if (EQUAL(options.x_field.c_str(), pair.x) && EQUAL(options.y_field.c_str(), pair.y)) {
        fields.degrees = pair.degrees;
      }
    }
    return fields;
  }
  for (const ColumnPair& pair : kUsualColumns) {
    const int x = definition.GetFieldIndex(pair.x), y = definition.GetFieldIndex(pair.y);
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

OGRLayer& ChooseLayer(GDALDataset& dataset, const std::string& name) {
  if (!name.empty()) {
    OGRLayer* layer = dataset.GetLayerByName(name.c_str());
    if (!layer) throw LayerError{"no layer " + Printable(name)};
    return *layer;
  }
  const int count = dataset.GetLayerCount();
  if (count == 1) return *dataset.GetLayer(0);
  if (count == 0) throw LayerError{"the dataset holds no layer"};
  std::string names;
  for (int i = 0; i < count; ++i) names += (i ? ", " : "") + Printable(dataset.GetLayer(i)->GetName());
  throw LayerError{"the dataset holds " + std::to_string(count) + " layers: name one with --layer (" + names + ")"};
}

// What one feature gives, or why it cannot be taken.
struct Taken {
  std::int64_t year = 0;
  double x = 0, y = 0;
  std::string site;      // its site field, when one is named
  std::string refusal;  // empty when the feature is a fire
};

class FeatureReader {
 public:
  FeatureReader(const OGRFeatureDefn& definition, const Fields& fields) : definition_(definition), fields_(fields) {}

  // The feature's year, site and coordinates as the layer has them.
  Taken Take(const OGRFeature& feature) const {
    Taken taken;
    const std::string fid = "FID " + std::to_string(feature.GetFID());
    if (!Year(feature, taken.year, taken.refusal)) {
      taken.refusal = fid + ", " + FieldText(fields_.year) + ": " + taken.refusal;
      return taken;
    }
    if (fields_.site >= 0) {
      if (!feature.IsFieldSetAndNotNull(fields_.site)) {
        taken.refusal = fid + ", " + FieldText(fields_.site) + ": no site";
        return taken;
      }
      taken.site = feature.GetFieldAsString(fields_.site);
    }
    std::string where = "geometry";
    std::string why;
    if (fields_.x >= 0) {
      if (!Coordinate(feature, fields_.x, taken.x, why)) {
        where = FieldText(fields_.x);
      } else if (!Coordinate(feature, fields_.y, taken.y, why)) {
        where = FieldText(fields_.y);
      }
    } else {
      Geometry(feature, taken.x, taken.y, why);
    }
    if (!why.empty()) taken.refusal = fid + ", " + where + ": " + why;
    return taken;
  }

  std::string FieldText(int index) const {
    return "field " + Printable(definition_.GetFieldDefn(index)->GetNameRef());
  }

 private:
  bool Year(const OGRFeature& feature, std::int64_t& year, std::string& why) const {
    const int index = fields_.year;
    if (!feature.IsFieldSetAndNotNull(index)) {
      why = "no year";
      return false;
    }
    switch (definition_.GetFieldDefn(index)->GetType()) {
      case OFTInteger:
      case OFTInteger64: {
        year = feature.GetFieldAsInteger64(index);
        if (std::abs(year) > kLatestYear) break;
        return true;
      }
      case OFTReal: {
        const double value = feature.GetFieldAsDouble(index);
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

  static bool Coordinate(const OGRFeature& feature, int index, double& value, std::string& why) {
    const std::string_view text = Trimmed(feature.IsFieldSetAndNotNull(index) ? feature.GetFieldAsString(index) : "");
    if (text.empty()) {
      why = "no coordinate";
      return false;
    }
    const auto number = WholeNumber<double>(text);
    if (!number) {
      why = "'" + Printable(text) + "' is not a number";
      return false;
    }
    value = *number;
    if (!std::isfinite(value)) {
      why = "a coordinate that is not finite";
      return false;
    }
    return true;
  }

  static void Geometry(const OGRFeature& feature, double& x, double& y, std::string& why) {
    const OGRGeometry* geometry = feature.GetGeometryRef();
    if (!geometry) {
      why = "no geometry";
      return;
    }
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

  const OGRFeatureDefn& definition_;
  Fields fields_;
};

// The centre of the points' extent, for the UTM zone: the geometries'
// extent, or one more pass over a CSV's coordinate columns.
class LayerCentre final : public CentreSource {
 public:
  LayerCentre(OGRLayer& layer, const Fields& fields) : layer_(layer), fields_(fields) {}
  void Centre(double& x, double& y) override {
    OGREnvelope extent;
    if (fields_.x < 0) {
      if (layer_.GetExtent(&extent, TRUE) != OGRERR_NONE) throw LayerError{"the layer has no extent"};
    } else {
      bool any = false;
      for (const auto& feature : layer_) {
        double fx, fy;
        if (!feature->IsFieldSetAndNotNull(fields_.x) || !feature->IsFieldSetAndNotNull(fields_.y)) continue;
        const auto px = WholeNumber<double>(Trimmed(feature->GetFieldAsString(fields_.x)));
        const auto py = WholeNumber<double>(Trimmed(feature->GetFieldAsString(fields_.y)));
        if (!px || !py) continue;
        fx = *px;
        fy = *py;
        if (!std::isfinite(fx) || !std::isfinite(fy)) continue;
        extent.Merge(fx, fy);
        any = true;
      }
      layer_.ResetReading();
      if (!any) throw LayerError{"the layer has no coordinates"};
    }
    x = (extent.MinX + extent.MaxX) / 2;
    y = (extent.MinY + extent.MaxY) / 2;
  }

 private:
  OGRLayer& layer_;
  const Fields& fields_;
};

// Fields GDAL need not read: all but those named.
void IgnoreOtherFields(OGRLayer& layer, const Fields& fields) {
  const OGRFeatureDefn& definition = *layer.GetLayerDefn();
  std::vector<std::string> ignored{"OGR_STYLE"};
  for (int i = 0; i < definition.GetFieldCount(); ++i) {
    if (i != fields.year && i != fields.site && i != fields.x && i != fields.y) {
      ignored.emplace_back(definition.GetFieldDefn(i)->GetNameRef());
    }
  }
  if (fields.x >= 0) ignored.emplace_back("OGR_GEOMETRY");
  std::vector<const char*> names;
  for (const std::string& name : ignored) names.push_back(name.c_str());
  names.push_back(nullptr);
  layer.SetIgnoredFields(names.data());
}

std::string Position(Point p) {
  char text[64];
  std::snprintf(text, sizeof text, "(%.9g, %.9g)", static_cast<double>(p.x), static_cast<double>(p.y));
  return text;
}

// Numbers the sites in the order of their first appearance: by location, or
// by the site field's value (which must keep its location).
class SiteNumbers {
 public:
  SiteNumbers(std::vector<Point>& sites, std::vector<core::WrittenPoint>& written)
      : sites_(sites), written_(written) {}

  // The number of the site stored at `p` (given at `given` before it was
  // stored), or nullopt with `why` when the site field's value was first
  // met elsewhere.
  std::optional<std::uint32_t> Number(Point p, core::WrittenPoint given, const std::string& name, bool by_name,
                                      std::string& why) {
    if (!by_name) {
      const std::uint64_t key = (std::uint64_t{Bits(p.x)} << 32) | Bits(p.y);
      const auto [entry, added] = by_location_.try_emplace(key, static_cast<std::uint32_t>(sites_.size()));
      if (added) Add(p, given);
      return entry->second;
    }
    const auto [entry, added] = by_name_.try_emplace(name, static_cast<std::uint32_t>(sites_.size()));
    if (added) {
      Add(p, given);
    } else if (!(sites_[entry->second] == p)) {
      why = "site '" + Printable(name) + "' at " + Position(p) + ", but at " + Position(sites_[entry->second]) +
            " where it was first given";
      return std::nullopt;
    }
    return entry->second;
  }

 private:
  void Add(Point p, core::WrittenPoint given) {
    sites_.push_back(p);
    written_.push_back(given);
  }
  // +0 and -0 are one location.
  static std::uint32_t Bits(float value) {
    return value == 0 ? 0 : std::bit_cast<std::uint32_t>(value);
  }
  std::vector<Point>& sites_;
  std::vector<core::WrittenPoint>& written_;
  std::unordered_map<std::uint64_t, std::uint32_t> by_location_;
  std::unordered_map<std::string, std::uint32_t> by_name_;
};

}  // namespace

bool IsVectorDataset(const std::string& path) {
  UseGdal();
  GDALDatasetUniquePtr dataset(
      GDALDataset::Open(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
  return dataset != nullptr;
}

PointLayer ReadPointLayer(const std::string& path, const LayerOptions& options,
                          const std::function<void(const std::string&)>& warn) {
  UseGdal();
  GDALDatasetUniquePtr dataset(
      GDALDataset::Open(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
  if (!dataset) throw LayerError{GdalMessage("not a layer that GDAL reads")};
  OGRLayer& layer = ChooseLayer(*dataset, options.layer);
  const bool csv = EQUAL(dataset->GetDriver()->GetDescription(), "CSV");
  const OGRFeatureDefn& definition = *layer.GetLayerDefn();
  const Fields fields = FindFields(definition, options, csv);

  OGRSpatialReference degrees;
  degrees.SetWellKnownGeogCS("WGS84");
  const OGRSpatialReference* own = fields.x >= 0 ? (fields.degrees ? &degrees : nullptr) : layer.GetSpatialRef();
  PointLayer result;
  Projection projection;
  if (own) {
    LayerCentre centre(layer, fields);
    PlaneAndProjection plane = ResolvePlane(own, options.crs, Unit::kFeet, centre);
    result.plane = std::move(plane.plane);
    projection = std::move(plane.projection);
  }
  IgnoreOtherFields(layer, fields);
  const FeatureReader reader(definition, fields);
  SiteNumbers numbers(result.sites, result.written);
  const auto refuse = [&](const std::string& message) {
    if (!options.skip_invalid) throw LayerError{message};
    warn(message);
    ++result.skipped;
  };
  layer.ResetReading();
  for (const auto& feature : layer) {
    Taken taken = reader.Take(*feature);
    const std::string fid = "FID " + std::to_string(feature->GetFID());
    if (!taken.refusal.empty()) {
      refuse(taken.refusal);
      continue;
    }
    if (options.years && (taken.year < options.years->from || taken.year > options.years->to)) {
      refuse(fid + ", " + reader.FieldText(fields.year) + ": " + std::to_string(taken.year) + " is outside --years " +
             options.years->Text());
      continue;
    }
    const std::string where = fields.x >= 0 ? reader.FieldText(fields.x) : std::string("geometry");
    if (!projection.Apply(taken.x, taken.y)) {
      refuse(fid + ", " + where + ": cannot be projected into " + result.plane->Describe());
      continue;
    }
    // Stored as the programs store a coordinate they read: rounded to a
    // float, and a zero of either sign +0.
    Point stored{static_cast<float>(taken.x), static_cast<float>(taken.y)};
    if (stored.x == 0) stored.x = 0;
    if (stored.y == 0) stored.y = 0;
    if (!std::isfinite(stored.x) || !std::isfinite(stored.y)) {
      refuse(fid + ", " + where + ": a coordinate beyond the range of a 32-bit float");
      continue;
    }
    std::string why;
    const auto site = numbers.Number(stored, {taken.x, taken.y}, taken.site, fields.site >= 0, why);
    if (!site) {
      refuse(fid + ", " + reader.FieldText(fields.site) + ": " + why);
      continue;
    }
    result.fires.push_back(Fire{taken.year, *site});
  }
  if (result.fires.empty()) {
    throw LayerError{result.skipped ? "the layer holds no fire that can be taken" : "the layer holds no fires"};
  }
  std::sort(result.fires.begin(), result.fires.end());
  result.fires.erase(std::unique(result.fires.begin(), result.fires.end()), result.fires.end());
  result.years = options.years.value_or(YearRange{result.fires.front().year, result.fires.back().year});
  return result;
}

}  // namespace sitehull
