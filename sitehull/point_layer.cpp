/*
 * Turns one layer of a GDAL dataset into a list of distinct sites and a sorted list of fires that
 * point into it. ReadPointLayer picks the layer, finds its fields and settles the plane, which may
 * need the centre of the points first. It then passes over the features once more. A feature must
 * get through the field reading, the year range, the projection and the rounding to float before
 * SiteNumbers gives it a site. A feature that fails on the way ends the reading, or is reported
 * and counted when invalid ones are to be skipped.
 */
#include "sitehull/point_layer.hpp"

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "sitehull/feature_reader.hpp"
#include "sitehull/gdal.hpp"
#include "sitehull/message.hpp"

namespace sitehull {
namespace {

using core::Point;

OGRLayer& ChooseLayer(GDALDataset& dataset, const std::string& name) {
  // A named layer must exist; without a name the dataset must hold exactly one, since a silent
  // choice among several could read the wrong points. The layer belongs to the dataset, so the
  // reference is good only while the dataset is open.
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

// The centre of the points' extent, for the UTM zone: the geometries'
// extent, or one more pass over a CSV's coordinate columns, taken as the
// reading takes them.
class LayerCentre final : public CentreSource {
 public:
  LayerCentre(OGRLayer& layer, const LayerFields& fields, const FeatureReader& reader)
      : layer_(layer), fields_(fields), reader_(reader) {}
  // The result is the middle of the extent, not the mean of the points: longitudes from -124 to
  // -114 give -119 however the points crowd between them.
  void Centre(double& x, double& y) override {
    OGREnvelope extent;
    if (fields_.x < 0) {
      // TRUE lets GDAL scan the whole layer when the format keeps no ready extent.
      if (layer_.GetExtent(&extent, TRUE) != OGRERR_NONE) throw LayerError{"the layer has no extent"};
    } else {
      bool any = false;
      for (const auto& feature : layer_) {
        double fx, fy;
        std::string where, why;
        // A row without usable coordinates is passed over in silence here; the main reading is
        // where it gets refused and reported.
        if (!reader_.Coordinates(*feature, fx, fy, where, why)) continue;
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
  const LayerFields& fields_;
  const FeatureReader& reader_;
};

// Fields GDAL need not read: all but those named.
void IgnoreOtherFields(OGRLayer& layer, const LayerFields& fields) {
  const OGRFeatureDefn& definition = *layer.GetLayerDefn();
  std::vector<std::string> ignored{"OGR_STYLE"};
  for (int i = 0; i < definition.GetFieldCount(); ++i) {
    // A field that was not found or not asked for has a negative index and so matches no i.
    if (i != fields.year && i != fields.site && i != fields.x && i != fields.y) {
      ignored.emplace_back(definition.GetFieldDefn(i)->GetNameRef());
    }
  }
  // With coordinate columns the geometry is never looked at; without them it is the only source of
  // the location and must stay.
  if (fields.x >= 0) ignored.emplace_back("OGR_GEOMETRY");
  // The pointers are taken only once `ignored` is complete: a later insertion could move the
  // strings and leave the pointers dangling. GDAL finds the end of the list by the null pointer.
  std::vector<const char*> names;
  for (const std::string& name : ignored) names.push_back(name.c_str());
  names.push_back(nullptr);
  layer.SetIgnoredFields(names.data());
}

std::string Position(Point p) {
  char text[64];
  // Nine significant digits tell any two different floats apart, so the two places named in a
  // refusal never print alike.
  std::snprintf(text, sizeof text, "(%.9g, %.9g)", static_cast<double>(p.x), static_cast<double>(p.y));
  return text;
}

// Numbers the sites in the order of their first appearance: by location, or
// by the site field's value (which must keep its location).
class SiteNumbers {
 public:
  // Both vectors belong to the caller and grow together, so one number indexes a site in either.
  SiteNumbers(std::vector<Point>& sites, std::vector<core::WrittenPoint>& written)
      : sites_(sites), written_(written) {}

  // The number of the site stored at `p` (given at `given` before it was
  // stored), or nullopt with `why` when the site field's value was first
  // met elsewhere.
  std::optional<std::uint32_t> Number(Point p, core::WrittenPoint given, const std::string& name, bool by_name,
                                      std::string& why) {
    if (!by_name) {
      // The bits of x fill the upper half and those of y the lower: (1, 2) gives
      // 0x3F80000040000000. Only locations equal as floats share a key.
      const std::uint64_t key = (std::uint64_t{Bits(p.x)} << 32) | Bits(p.y);
      // The size before the insertion is the index the new site will get. A location met again
      // keeps the written point of its first feature.
      const auto [entry, added] = by_location_.try_emplace(key, static_cast<std::uint32_t>(sites_.size()));
      if (added) Add(p, given);
      return entry->second;
    }
    // Only the name counts here, so two names at one location make two sites.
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
    // The two zeros compare equal but differ in their sign bit, so their raw bits would make two
    // keys.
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
  const LayerFields fields = FindFields(definition, options, csv);

  OGRSpatialReference degrees;
  degrees.SetWellKnownGeogCS("WGS84");
  // Coordinate columns carry no system of their own: they are WGS84 degrees or have none. Other
  // layers bring theirs, which may be null; then no plane is set.
  const OGRSpatialReference* own = fields.x >= 0 ? (fields.degrees ? &degrees : nullptr) : layer.GetSpatialRef();
  const FeatureReader reader(definition, fields);
  PointLayer result;
  Projection projection;
  if (own) {
    LayerCentre centre(layer, fields, reader);
    PlaneAndProjection plane = ResolvePlane(own, options.crs, Unit::kFeet, centre);
    result.plane = std::move(plane.plane);
    projection = std::move(plane.projection);
  }
  IgnoreOtherFields(layer, fields);
  SiteNumbers numbers(result.sites, result.written);
  // Returns only when invalid features are skipped, so each call in the loop must be followed by
  // `continue`.
  const auto refuse = [&](const std::string& message) {
    if (!options.skip_invalid) throw LayerError{message};
    warn(message);
    ++result.skipped;
  };
  // The place of a feature's coordinates, for a message.
  const auto coordinates = [&] { return fields.x >= 0 ? reader.FieldText(fields.x) : std::string("geometry"); };
  layer.ResetReading();
  for (const auto& feature : layer) {
    Taken taken = reader.Take(*feature);
    if (!taken.refusal.empty()) {
      refuse(taken.refusal);
      continue;
    }
    // Both ends of the range belong to it. A year outside is refused like any invalid feature, not
    // quietly filtered out.
    if (options.years && (taken.year < options.years->from || taken.year > options.years->to)) {
      refuse(FeatureReader::Refusal(*feature, reader.FieldText(fields.year),
                                    std::to_string(taken.year) + " is outside --years " + options.years->Text()));
      continue;
    }
    if (!projection.Apply(taken.x, taken.y)) {
      refuse(FeatureReader::Refusal(*feature, coordinates(), "cannot be projected into " + result.plane->Describe()));
      continue;
    }
    // Stored as the programs store a coordinate they read: rounded to a
    // float, and a zero of either sign +0.
    Point stored{static_cast<float>(taken.x), static_cast<float>(taken.y)};
    if (stored.x == 0) stored.x = 0;
    if (stored.y == 0) stored.y = 0;
    if (!std::isfinite(stored.x) || !std::isfinite(stored.y)) {
      refuse(FeatureReader::Refusal(*feature, coordinates(), "a coordinate beyond the range of a 32-bit float"));
      continue;
    }
    std::string why;
    // Numbering comes last because a new site is added at once: a feature refused earlier must
    // leave no site behind. The unrounded coordinates go along as the written point.
    const auto site = numbers.Number(stored, {taken.x, taken.y}, taken.site, fields.site >= 0, why);
    if (!site) {
      refuse(FeatureReader::Refusal(*feature, reader.FieldText(fields.site), why));
      continue;
    }
    result.fires.push_back(Fire{taken.year, *site});
  }
  if (result.fires.empty()) {
    throw LayerError{result.skipped ? "the layer holds no fire that can be taken" : "the layer holds no fires"};
  }
  // Sorting by year, then site, puts equal fires side by side, which std::unique relies on: (1990,
  // 3), (1988, 1), (1990, 3) becomes (1988, 1), (1990, 3). A repeat dropped here does not count as
  // skipped.
  std::sort(result.fires.begin(), result.fires.end());
  result.fires.erase(std::unique(result.fires.begin(), result.fires.end()), result.fires.end());
  // The list is sorted and not empty here, so its ends hold the first and last year. A range that
  // was asked for is kept whole, even where its outer years have no fire.
  result.years = options.years.value_or(YearRange{result.fires.front().year, result.fires.back().year});
  return result;
}

}  // namespace sitehull
