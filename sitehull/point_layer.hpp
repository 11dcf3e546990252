#pragma once
// A point layer of fires, read through GDAL (CSV with coordinate columns,
// GeoJSON, GeoPackage, Shapefile, FlatGeobuf, KML, any vector format GDAL
// reads), as sites and years.
//
// A feature is one fire: a site in a year. The sites are the distinct
// locations as stored (x and y each rounded to a 32-bit float in the plane),
// or the distinct values of the site field when one is named, numbered in
// the order in which the layer first gives them: the order of a site file's
// site list, on which the hull's tie-breaks depend. The years run from the
// first to the last year present (or --years), every one with its record,
// fires or none.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/arrays.hpp"
#include "sitehull/plane.hpp"
#include "sitehull/yearrange.hpp"

namespace sitehull {

struct LayerOptions {
  std::string layer;        // empty: the dataset's only layer
  std::string year_field;   // empty: the field named "year" (any case)
  std::string site_field;   // empty: sites are the distinct locations
  std::string x_field, y_field;  // CSV: empty for the usual names
  std::optional<YearRange> years;
  std::optional<CrsRequest> crs;  // the plane of a layer with a system of its own
  bool skip_invalid = false;
};

// A fire: site `site` (from 0) burned in year `year`.
struct Fire {
  std::int64_t year;
  std::uint32_t site;
  friend bool operator==(const Fire&, const Fire&) = default;
  friend auto operator<=>(const Fire&, const Fire&) = default;
};

struct PointLayer {
  // The plane the coordinates were projected into; none when the layer has
  // no coordinate system of its own (the coordinates are then taken as
  // they are, in the plane that --crs names, as a site file's are).
  std::optional<Plane> plane;
  std::vector<core::Point> sites;
  // Each site as the layer gives it, projected into the plane, before it is
  // stored as a float: where the true hull stands.
  std::vector<core::WrittenPoint> written;
  YearRange years{0, -1};  // from > to: none
  std::vector<Fire> fires;   // sorted by year, then site; each once
  std::uint64_t skipped = 0;  // features skipped as invalid
};

// A layer that cannot be read, or a feature that cannot be taken (without
// --skip-invalid): the whole message, naming the feature by its FID and the
// field ("FID 17, field year: ..."), without the file's name.
struct LayerError {
  std::string message;
};

// Whether GDAL opens `path` as a dataset of vector layers.
bool IsVectorDataset(const std::string& path);

// Reads the layer of `path`. With skip_invalid, each feature that cannot be
// taken goes to `warn` (its message as for LayerError) and is counted.
// Throws LayerError, and CrsError for a coordinate system that cannot be
// used.
PointLayer ReadPointLayer(const std::string& path, const LayerOptions& options,
                          const std::function<void(const std::string&)>& warn);

}  // namespace sitehull
