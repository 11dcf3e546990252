#include "sitehull/commands.hpp"

#include "sitehull/chart.hpp"
#include "sitehull/csv.hpp"
#include "sitehull/geojson.hpp"
#include "sitehull/json.hpp"
#include "sitehull/sitefile_source.hpp"
#include "sitehull/svg.hpp"

namespace sitehull {
namespace {

std::unique_ptr<SiteSource> SiteFile(const std::string& input, const OptionValues&) {
  return OpenSiteFileSource(input);
}

// The table in the form --format names.
std::unique_ptr<YearSink> MakeTableWriter(const SinkContext& context) {
  return context.options.Find("--format") == "json" ? MakeJsonWriter(context) : MakeCsvWriter(context);
}

// --years FROM-TO, for the commands that draw a range of years.
const OptionSpec kYearsOption{"--years", "FROM-TO",
                              "Only the records whose year field begins with a number from FROM to TO",
                              {},
                              [](const std::string& given) { return ParseYearRange(given).has_value(); }};

}  // namespace

const std::vector<CommandRow>& Commands() {
  static const std::vector<CommandRow> kCommands = {
      {"table",
       "One CSV (or JSON) row per year record",
       {{"--format", "", "csv (default) or json", {"csv", "json"}}},
       SiteFile,
       MakeTableWriter},
      {"geojson", "Sites, total hull and every year as a GeoJSON layer", {}, SiteFile, MakeGeoJsonWriter},
      {"svg",
       "A picture of the sites and of every year",
       {{"--year", "YEAR", "Draw only the record of this year (as written), large"}},
       SiteFile,
       MakeSvgWriter},
      {"chart", "A chart of every year's area and fires over the record", {kYearsOption}, SiteFile,
       MakeChartWriter},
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
