#include "sitehull/commands.hpp"

#include <sys/stat.h>

#include <cctype>

#include "sitehull/chart.hpp"
#include "sitehull/checks.hpp"
#include "sitehull/csv.hpp"
#include "sitehull/geojson.hpp"
#include "sitehull/gpkg.hpp"
#include "sitehull/json.hpp"
#include "sitehull/layer_source.hpp"
#include "sitehull/report.hpp"
#include "sitehull/sitefile_source.hpp"
#include "sitehull/sitefile_writer.hpp"
#include "sitehull/svg.hpp"
#include "sitehull/year_filter.hpp"

namespace sitehull {
namespace {

// The names of point layers, whose reading failure GDAL explains better
// than the site-file reader would.
bool NamesALayer(const std::string& input) {
  const auto dot = input.rfind('.');
  if (dot == std::string::npos) return false;
  std::string extension = input.substr(dot + 1);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* known : {"csv", "geojson", "json", "gpkg", "shp", "fgb", "kml", "gml", "sqlite", "tab"}) {
    if (extension == known) return true;
  }
  return false;
}

// Whether GDAL may look into `input`: a regular file or a directory (a
// folder of Shapefiles). A pipe or a device is never probed, since what a
// probe reads from it would be gone for the site-file reader.
bool MayBeALayer(const std::string& input) {
  struct stat status;
  return input != "-" && ::stat(input.c_str(), &status) == 0 && (S_ISREG(status.st_mode) || S_ISDIR(status.st_mode));
}

}  // namespace

bool ReadsAsLayer(const std::string& input) {
  return input != "-" && (NamesALayer(input) || (MayBeALayer(input) && IsVectorDataset(input)));
}

namespace {

// The input: a point layer when GDAL reads it as one, a site file
// otherwise (and always standard input). The layer's options name nothing
// in a site file, so they are refused for one.
// With `copy_stream`, a site file from a pipe is read whole first, so that
// its text can be checked too.
std::unique_ptr<SiteSource> OpenInputFor(const std::string& input, const OptionValues& options, bool copy_stream) {
  if (ReadsAsLayer(input)) return OpenPointLayerSource(input, options);
  for (const char* layer_only : {"--layer", "--year-field", "--site-field", "--x-field", "--y-field", "--skip-invalid"}) {
    if (options.Find(layer_only)) {
      throw OptionError{std::string(layer_only) + " is for a point layer; " +
                        (input == "-" ? std::string("standard input") : input) + " is read as a site file"};
    }
  }
  std::unique_ptr<SiteSource> source = OpenSiteFileSource(input, copy_stream);
  if (const auto years = YearsOption(options)) source = std::make_unique<YearFilterSource>(std::move(source), *years);
  return source;
}

std::unique_ptr<SiteSource> OpenInput(const std::string& input, const OptionValues& options) {
  return OpenInputFor(input, options, false);
}

std::unique_ptr<SiteSource> OpenCheckedInput(const std::string& input, const OptionValues& options) {
  return OpenInputFor(input, options, true);
}

// Every command reads its input with the layer's options beside its own.
std::vector<OptionSpec> WithInputOptions(std::vector<OptionSpec> own) {
  const auto& input = LayerOptionSpecs();
  own.insert(own.end(), input.begin(), input.end());
  return own;
}

// The table in the form --format names.
std::unique_ptr<YearSink> MakeTableWriter(const SinkContext& context) {
  return context.options.Find("--format") == "json" ? MakeJsonWriter(context) : MakeCsvWriter(context);
}

}  // namespace

const std::vector<CommandRow>& Commands() {
  static const std::vector<CommandRow> kCommands = {
      {"table",
       "One CSV (or JSON) row per year record",
       WithInputOptions({{"--format", "", "csv (default) or json", {"csv", "json"}},
                         {"--raw-cells", "",
                          "CSV: write the year fields as they stand, without the ' before\n"
                          "=, +, -, @, tab or CR and with control characters and invalid UTF-8"}}),
       OpenInput,
       MakeTableWriter},
      {"geojson",
       "Sites, total hull and every year as a GeoJSON layer",
       WithInputOptions({{"--native", "",
                          "The plane's own coordinates, its system named in a crs member\n"
                          "(default: longitude/latitude where the system is known)"}}),
       OpenInput,
       MakeGeoJsonWriter},
      {"gpkg", "Sites, total hull and the years as a GeoPackage, one layer per geometry type",
       WithInputOptions({}), OpenInput, MakeGeoPackageWriter},
      {"svg",
       "A picture of the sites and of every year",
       WithInputOptions(
           {{"--year", "YEAR", "Draw only the record of this year (as written), large"},
            {"--columns", "N", "Panels side by side, 1 to 100 (default 5); a page holds at most 100", {},
             [](const std::string& given) {
               return given.size() <= 3 && given.find_first_not_of("0123456789") == std::string::npos &&
                      !given.empty() && std::stoi(given) >= 1 && std::stoi(given) <= 100;
             }}}),
       OpenInput,
       MakeSvgWriter},
      // --years, an input option, chooses the chart's range too.
      {"chart", "A chart of every year's area and fires over the record", WithInputOptions({}), OpenInput,
       MakeChartWriter},
      {"report", "One HTML page with the summary, the chart, the map, the table and every year's map",
       WithInputOptions({}), OpenInput, MakeReportWriter},
      {"import", "The input as a site file that patchsum and hulrep read", WithInputOptions({}), OpenInput,
       MakeSiteFileWriter, false},
      {"check",
       "The slips in a site file or layer and where the legacy numbers are not the true ones,\n"
       "one line each (exit status 1 when there are any)",
       WithInputOptions({}), OpenCheckedInput, MakeFindingListSink},
  };
  return kCommands;
}

const CommandRow* FindCommand(std::string_view name) {
  for (const CommandRow& row : Commands()) {
    if (row.name == name) return &row;
  }
  return nullptr;
}

}  // namespace sitehull
