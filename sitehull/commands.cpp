#include "sitehull/commands.hpp"

#include "sitehull/chart.hpp"
#include "sitehull/checks.hpp"
#include "sitehull/csv.hpp"
#include "sitehull/geojson.hpp"
#include "sitehull/json.hpp"
#include "sitehull/report.hpp"
#include "sitehull/sitefile_source.hpp"
#include "sitehull/svg.hpp"

namespace sitehull {
namespace {

std::unique_ptr<SiteSource> SiteFile(const std::string& input, const OptionValues&) {
  return OpenSiteFileSource(input);
}

// A site file whose text is checked whatever it comes from: a pipe's is
// read whole first, so that it can be read twice.
std::unique_ptr<SiteSource> CheckedSiteFile(const std::string& input, const OptionValues&) {
  return OpenSiteFileSource(input, true);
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
       {{"--format", "", "csv (default) or json", {"csv", "json"}},
        {"--raw-cells", "",
         "CSV: write the year fields as they stand, without the ' before\n"
         "=, +, -, @, tab or CR and with control characters and invalid UTF-8"}},
       SiteFile,
       MakeTableWriter},
      {"geojson", "Sites, total hull and every year as a GeoJSON layer", {}, SiteFile, MakeGeoJsonWriter},
      {"svg",
       "A picture of the sites and of every year",
       {{"--year", "YEAR", "Draw only the record of this year (as written), large"},
        kYearsOption,
        {"--columns", "N", "Panels side by side, 1 to 100 (default 5); a page holds at most 100", {},
         [](const std::string& given) {
           return given.size() <= 3 && given.find_first_not_of("0123456789") == std::string::npos &&
                  !given.empty() && std::stoi(given) >= 1 && std::stoi(given) <= 100;
         }}},
       SiteFile,
       MakeSvgWriter},
      {"chart", "A chart of every year's area and fires over the record", {kYearsOption}, SiteFile,
       MakeChartWriter},
      {"report", "One HTML page with the summary, the chart, the map, the table and every year's map",
       {kYearsOption}, SiteFile, MakeReportWriter},
      {"check",
       "The slips in a site file and where the legacy numbers are not the true ones, one line each\n"
       "(exit status 1 when there are any)",
       {}, CheckedSiteFile, MakeFindingListSink},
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
