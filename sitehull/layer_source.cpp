/*
 * Serves a point layer, already read into memory, as sites and year records, and holds the options
 * that choose how such a layer is read. OpenPointLayerSource turns the options into a read layer,
 * and NextYear then walks its years and fires in step.
 */
#include "sitehull/layer_source.hpp"

#include "sitehull/message.hpp"

namespace sitehull {

// The first year is read from layer_, not from the parameter, which has been moved from by then;
// this relies on layer_ being declared before next_year_.
PointLayerSource::PointLayerSource(PointLayer layer) : layer_(std::move(layer)), next_year_(layer_.years.from) {}

// Gives one record per year, also for years without fires: with fires in 2000 and 2002 only, the
// range 2000 to 2002 yields three records, the second empty. The fires must be sorted by year and
// start within the range, since the cursor only moves past a fire whose year is current. The label
// and lists live in members that the next call overwrites.
bool PointLayerSource::NextYear(YearRecord& record) {
  if (next_year_ > layer_.years.to) return false;
  flagged_.clear();
  flagged_sites_.clear();
  const std::vector<Fire>& fires = layer_.fires;
  for (; next_fire_ < fires.size() && fires[next_fire_].year == next_year_; ++next_fire_) {
    flagged_.push_back(layer_.sites[fires[next_fire_].site]);
    flagged_sites_.push_back(fires[next_fire_].site);
  }
  label_ = std::to_string(next_year_);
  ++next_year_;
  // A layer has no line numbers, so 0 stands for none.
  record.line = 0;
  record.label = label_;
  record.flagged = flagged_;
  record.flagged_sites = flagged_sites_;
  return true;
}

const std::vector<OptionSpec>& LayerOptionSpecs() {
  // Built on the first call and kept for the program's life, so the returned reference stays
  // valid.
  static const std::vector<OptionSpec> kSpecs = {
      {"--layer", "NAME", "A point layer's layer (default: its only one)"},
      {"--year-field", "NAME", "The layer's year field: a whole number, a date or a date and time\n(default: year)"},
      {"--site-field", "NAME", "A field that names the sites (default: the distinct locations)"},
      {"--x-field", "NAME", "A CSV's x (or longitude) column (default: x, easting, lon, longitude)"},
      {"--y-field", "NAME", "A CSV's y (or latitude) column (default: y, northing, lat, latitude)"},
      {"--years", "FROM-TO",
       "A layer's years (default: its first to its last); with a site file, only\n"
       "the records whose year field begins with a number from FROM to TO",
       {},
       [](const std::string& given) { return ParseYearRange(given).has_value(); }},
      {"--crs", "EPSG:NNNN|utm",
       "The projected system to evaluate in: a layer in longitude/latitude is\n"
       "projected into it (utm: the UTM zone of the points' centre); it names\n"
       "the system of coordinates that have none (a site file, a CSV of x and y)",
       {},
       [](const std::string& given) { return ParseCrsRequest(given).has_value(); }},
      {"--skip-invalid", "", "Skip a feature that cannot be taken, with a warning, instead of\nstopping"},
  };
  return kSpecs;
}

// Text options that were not given are passed on as empty strings, while --crs is set only when
// given.
std::unique_ptr<SiteSource> OpenPointLayerSource(const std::string& name, const OptionValues& options) {
  LayerOptions layer;
  layer.layer = options.Find("--layer").value_or("");
  layer.year_field = options.Find("--year-field").value_or("");
  layer.site_field = options.Find("--site-field").value_or("");
  layer.x_field = options.Find("--x-field").value_or("");
  layer.y_field = options.Find("--y-field").value_or("");
  layer.years = YearsOption(options);
  if (const auto crs = options.Find("--crs")) layer.crs = ParseCrsRequest(*crs);
  layer.skip_invalid = options.Find("--skip-invalid").has_value();
  PointLayer read;
  try {
    read = ReadPointLayer(name, layer, [&name](const std::string& warning) {
      Report("warning: " + name + ": " + warning + " (skipped)");
    });
  } catch (const LayerError& error) {
    // Callers get the same error type as for a site file; other errors pass through unchanged.
    throw SiteFileError{0, error.message};
  }
  // Follows the separate warnings with a total, such as "1 feature skipped" or "3 features
  // skipped".
  if (read.skipped > 0) {
    Report("warning: " + name + ": " + std::to_string(read.skipped) + (read.skipped == 1 ? " feature" : " features") +
           " skipped");
  }
  return std::make_unique<PointLayerSource>(std::move(read));
}

}  // namespace sitehull
