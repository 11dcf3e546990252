// Point layers in: layers that GDAL itself writes (ogr2ogr from a CSV into
// GeoJSON, GeoPackage, Shapefile and FlatGeobuf) give the one table;
// longitude/latitude is projected as PROJ's cs2cs projects it; the site
// file that import writes gives the real programs the areas of the table;
// thousands of sites evaluate; and every feature that cannot be taken stops
// the run with its FID and field, or is skipped with a warning.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "tests/sitehull_reports.hpp"
#include "tests/sitehull_support.hpp"

namespace {

using ::testing::HasSubstr;
using testing_support::ParseJson;
using testing_support::ReadFixture;
using testing_support::RunProgram;
using testing_support::RunSitehull;
using testing_support::ScratchDir;
using testing_support::SourceFile;
using testing_support::Table;

testing_support::ProgramResult Gdal(const std::string& tool, const std::vector<std::string>& args,
                                    const ScratchDir& dir) {
  return RunProgram("/usr/bin/" + tool, args, dir.path());
}

// The sites of a site file, in its order.
std::vector<std::pair<double, double>> SitesOf(const std::string& site_file) {
  std::vector<std::pair<double, double>> sites;
  std::istringstream lines(site_file);
  for (std::string line; std::getline(lines, line) && line != "\r";) {
    // As the programs store them: 32-bit floats.
    const std::size_t blank = line.find(' ');
    float x = 0, y = 0;
    std::from_chars(line.data(), line.data() + blank, x);
    std::from_chars(line.data() + blank + 1, line.data() + line.size() - 1, y);
    sites.emplace_back(x, y);
  }
  return sites;
}

// The CSV fixture in UTM zone 10 metres, written by ogr2ogr into each format
// (its x and y columns as point geometries, its year an integer field): the
// table of every layer is the table of the CSV itself, whose coordinates
// have no system of their own until --crs names it.
TEST(SitehullLayers, EveryFormatGivesTheSameTable) {
  ScratchDir dir;
  dir.Write("fires.csv", ReadFixture("layers/fires.csv"));
  const auto csv = RunSitehull({"table", "fires.csv", "--rules", "hulrep", "--crs", "EPSG:32610"}, dir.path());
  ASSERT_EQ(csv.status, 0) << csv.err;
  EXPECT_EQ(std::count(csv.out.begin(), csv.out.end(), '\n'), 11) << csv.out;  // the header, 2001 to 2010

  const std::pair<const char*, const char*> formats[] = {
      {"GeoJSON", "fires.geojson"}, {"GPKG", "fires.gpkg"}, {"ESRI Shapefile", "fires.shp"}, {"FlatGeobuf", "fires.fgb"}};
  for (const auto& [driver, name] : formats) {
    SCOPED_TRACE(driver);
    const auto made = Gdal("ogr2ogr", {"-f", driver, "-a_srs", "EPSG:32610", "-oo", "X_POSSIBLE_NAMES=x", "-oo",
                                       "Y_POSSIBLE_NAMES=y", "-oo", "AUTODETECT_TYPE=YES", name, "fires.csv"},
                           dir);
    ASSERT_EQ(made.status, 0) << made.err;
    const auto table = RunSitehull({"table", name, "--rules", "hulrep"}, dir.path());
    ASSERT_EQ(table.status, 0) << table.err;
    EXPECT_EQ(table.out, csv.out);
    const auto json = RunSitehull({"table", name, "--rules", "hulrep", "--format", "json"}, dir.path());
    EXPECT_THAT(json.out, HasSubstr("\"coordinate_unit\": \"metres\""));
  }
}

// Longitude/latitude projected into UTM zone 10: every site where cs2cs
// puts it, to 1 mm and the rounding of the stored 32-bit float, in the
// order of the sites' first appearance in the layer.
TEST(SitehullLayers, ProjectsLongitudeLatitudeAsCs2csDoes) {
  ScratchDir dir;
  const std::string fires = SourceFile("examples/fires.csv");
  dir.Write("fires.csv", fires);
  const auto made =
      RunSitehull({"import", "fires.csv", "--year-field", "date", "--crs", "EPSG:32610", "-o", "f.dat"}, dir.path());
  // (import writes no areas, so it takes metres whatever the rules)
  ASSERT_EQ(made.status, 0) << made.err;
  const auto sites = SitesOf(dir.Read("f.dat"));

  std::string input;  // the distinct locations, first appearance first, latitude first
  std::set<std::string> seen;
  std::istringstream lines(fires);
  std::string line;
  std::getline(lines, line);
  while (std::getline(lines, line)) {
    const std::string lon = line.substr(0, line.find(',')), rest = line.substr(line.find(',') + 1);
    const std::string lat = rest.substr(0, rest.find(','));
    if (seen.insert(lon + " " + lat).second) input += lat + " " + lon + "\n";
  }
  const auto projected = RunProgram("/usr/bin/cs2cs", {"-f", "%.6f", "EPSG:4326", "EPSG:32610"}, dir.path(), input);
  ASSERT_EQ(projected.status, 0) << projected.err;
  std::istringstream expected(projected.out);
  ASSERT_EQ(sites.size(), seen.size());
  for (const auto& [x, y] : sites) {
    double ex, ey;
    std::string z;
    expected >> ex >> ey >> z;
    for (const auto& [got, want] : {std::pair{x, ex}, {y, ey}}) {
      const float stored = static_cast<float>(got);
      const double half_step = (std::nextafter(stored, INFINITY) - stored) / 2.0;
      EXPECT_LE(std::fabs(got - want), 0.001 + half_step) << got << " " << want;
    }
  }
}

// import, then the real programs on the site file: their reports are the
// reports of sitehull's table of the layer, byte for byte, in feet (US
// survey feet: PATCHSUM and HULREP F) and in metres (HULREP M).
TEST(SitehullLayers, ImportGivesTheProgramsTheTablesAreas) {
  struct Case {
    const char* label;
    std::string layer;
    std::vector<std::string> options;
    std::vector<std::string> rules;
    const char* program;
    const char* answers;
    const char* report;
  };
  const std::vector<std::string> example{"--year-field", "date", "--crs", "EPSG:2227"};
  const std::vector<std::string> fixture{"--crs", "EPSG:32610"};
  const Case cases[] = {
      {"PATCHSUM, feet", SourceFile("examples/fires.csv"), example, {}, "patchsum/patchsum", "", "PATCHSUM.DAT"},
      {"HULREP F", SourceFile("examples/fires.csv"), example, {"--rules", "hulrep"}, "hulrep/hulrep", "F\n", "HULREP.DAT"},
      {"HULREP M", ReadFixture("layers/fires.csv"), fixture, {"--rules", "hulrep"}, "hulrep/hulrep", "M\n",
       "HULREP.DAT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ScratchDir dir;
    dir.Write("fires.csv", c.layer);
    std::vector<std::string> args{"import", "fires.csv", "-o", "fires.dat"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const auto imported = RunSitehull(args, dir.path());
    ASSERT_EQ(imported.status, 0) << imported.err;
    args = {"table", "fires.csv", "--format", "json"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.insert(args.end(), c.rules.begin(), c.rules.end());
    const auto json = RunSitehull(args, dir.path());
    ASSERT_EQ(json.status, 0) << json.err;
    const Table table = ParseJson(json.out);

    const auto run = RunProgram(testing_support::BuiltProgram(c.program), {"fires.dat"}, dir.path(), c.answers);
    ASSERT_EQ(run.status, 0) << run.out;
    const std::string report = testing_support::WithoutCarriageReturns(dir.Read(c.report));
    EXPECT_EQ(std::string(c.program) == "patchsum/patchsum" ? testing_support::PatchsumReport(table)
                                                            : testing_support::HulrepReport(table),
              report);
  }
}

// 5,000 sites: sitehull evaluates them all; import refuses them with the
// count and the limit, since the programs read at most 99.
TEST(SitehullLayers, EvaluatesFiveThousandSites) {
  ScratchDir dir;
  std::mt19937 random(5000);
  std::uniform_real_distribution<double> x(540000, 560000), y(4170000, 4190000);
  std::string csv = "x,y,year\n";
  std::map<int, int> fires;
  for (int site = 0; site < 5000; ++site) {
    const int year = 1990 + site % 3;
    ++fires[year];
    char line[80];
    std::snprintf(line, sizeof line, "%.2f,%.2f,%d\n", x(random), y(random), year);
    csv += line;
  }
  dir.Write("many.csv", csv);
  const auto table = RunSitehull({"table", "many.csv", "--rules", "hulrep", "--unit", "metres"}, dir.path());
  ASSERT_EQ(table.status, 0) << table.err;
  std::istringstream rows(table.out);
  std::string row;
  std::getline(rows, row);
  for (const auto& [year, count] : fires) {
    ASSERT_TRUE(std::getline(rows, row));
    EXPECT_THAT(row, ::testing::StartsWith(std::to_string(year) + "," + std::to_string(count) + ","));
    EXPECT_THAT(row, HasSubstr(",hull,"));
  }
  const auto imported = RunSitehull({"import", "many.csv", "-o", "many.dat"}, dir.path());
  EXPECT_EQ(imported.status, 1);
  EXPECT_EQ(imported.err,
            "sitehull: many.csv: the input holds 5000 sites; a site file holds at most 99 (patchsum and hulrep read "
            "no more)\n");
  EXPECT_FALSE(dir.Exists("many.dat"));
}

// Years from integers, dates and dates with times; every year from the first
// to the last has its record, and --years sets the range.
TEST(SitehullLayers, TakesYearsFromNumbersAndDates) {
  ScratchDir dir;
  dir.Write("y.csv",
            "x,y,when\n0,0,1990\n1000,0, 1990 \n0,1000,1990-07-14\n1000,1000,1993/01/02\n500,500,1993-12-31T23:59:00\n"
            "0,0,1993-06-01 10:00\n");
  const auto table = RunSitehull({"table", "y.csv", "--year-field", "when"}, dir.path());
  ASSERT_EQ(table.status, 0) << table.err;
  EXPECT_THAT(table.out, ::testing::MatchesRegex("[^\n]*\n1990,3,[^\n]*\n1991,0,[^\n]*\n1992,0,[^\n]*\n1993,3,[^\n]*\n"));
  const auto range = RunSitehull({"table", "y.csv", "--year-field", "when", "--years", "1989-1994"}, dir.path());
  ASSERT_EQ(range.status, 0) << range.err;
  EXPECT_EQ(std::count(range.out.begin(), range.out.end(), '\n'), 7);
}

// Sites with a site field are its distinct values, each at its location;
// without one, the distinct locations.
TEST(SitehullLayers, SitesByFieldOrByLocation) {
  ScratchDir dir;
  dir.Write("s.csv", "plot,x,y,year\nA,500,500,1990\nB,500,500,1990\nC,3000,0,1990\nA,500,500,1991\nD,0,3000,1991\n");
  const auto by_field = RunSitehull({"import", "s.csv", "--site-field", "plot"}, dir.path());
  ASSERT_EQ(by_field.status, 0) << by_field.err;
  EXPECT_EQ(by_field.out, "500 500\r\n500 500\r\n3000 0\r\n0 3000\r\n\r\n1990 1 1 1 0\r\n1991 1 0 0 1\r\n");
  const auto by_location = RunSitehull({"import", "s.csv"}, dir.path());
  ASSERT_EQ(by_location.status, 0) << by_location.err;
  EXPECT_EQ(by_location.out, "500 500\r\n3000 0\r\n0 3000\r\n\r\n1990 1 1 0\r\n1991 1 0 1\r\n");
}

// Only files and folders are offered to GDAL: a site file on a pipe is
// read whole by the site-file reader, not first half-read by a probe.
TEST(SitehullLayers, ASiteFileOnAPipeIsNoLayer) {
  ScratchDir dir;
  dir.Write("sites.dat", ReadFixture("patchsum/worked.sites"));
  const auto direct = RunSitehull({"table", "sites.dat"}, dir.path());
  ASSERT_EQ(direct.status, 0) << direct.err;
  const auto piped =
      RunProgram("/bin/sh", {"-c", "cat sites.dat | '" + testing_support::kSitehull + "' table /dev/stdin"}, dir.path());
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.out, direct.out);
}

struct Refusal {
  const char* label;
  const char* file;
  std::string content;
  std::vector<std::string> options;
  const char* message;  // after "sitehull: FILE: "
};

// Every feature that cannot be taken: exit 1 with one line that names it by
// its FID and names the field; with --skip-invalid a warning for it and a
// count, and the rest evaluated.
TEST(SitehullLayers, RefusesWhatItCannotTakeNamingTheFeature) {
  const std::string good = "{\"type\": \"Feature\", \"properties\": {\"year\": 1990}, \"geometry\": "
                           "{\"type\": \"Point\", \"coordinates\": [0, 0]}},\n"
                           "{\"type\": \"Feature\", \"properties\": {\"year\": 1990}, \"geometry\": "
                           "{\"type\": \"Point\", \"coordinates\": [1000, 100]}},\n"
                           "{\"type\": \"Feature\", \"properties\": {\"year\": 1990}, \"geometry\": "
                           "{\"type\": \"Point\", \"coordinates\": [0, 1000]}},\n";
  const auto geojson = [&](const std::string& bad) {
    return "{\"type\": \"FeatureCollection\", \"crs\": {\"type\": \"name\", \"properties\": {\"name\": "
           "\"urn:ogc:def:crs:EPSG::2227\"}}, \"features\": [\n" + good + bad + "]}\n";
  };
  const std::string csv = "x,y,year\n0,0,1990\n1000,100,1990\n0,1000,1990\n";
  const Refusal cases[] = {
      {"not a point", "f.geojson",
       geojson("{\"type\": \"Feature\", \"properties\": {\"year\": 1991}, \"geometry\": "
               "{\"type\": \"LineString\", \"coordinates\": [[0, 0], [1, 1]]}}"),
       {}, "FID 3, geometry: a Line String, not a point"},
      {"no geometry", "f.geojson",
       geojson("{\"type\": \"Feature\", \"properties\": {\"year\": 1991}, \"geometry\": null}"), {},
       "FID 3, geometry: no geometry"},
      {"empty point", "f.csv", "WKT,year\nPOINT (0 0),1990\nPOINT (1000 100),1990\nPOINT (0 1000),1990\nPOINT EMPTY,1991\n",
       {}, "FID 4, geometry: an empty point"},
      {"missing year", "f.geojson",
       geojson("{\"type\": \"Feature\", \"properties\": {\"year\": null}, \"geometry\": "
               "{\"type\": \"Point\", \"coordinates\": [5, 5]}}"),
       {}, "FID 3, field year: no year"},
      {"empty year", "f.csv", csv + "5,5,\n", {}, "FID 4, field year: no year"},
      {"unparsable year", "f.csv", csv + "5,5,19x0\n", {},
       "FID 4, field year: '19x0' is not a year (a whole number, or a date such as 1990-07-14)"},
      {"outside --years", "f.csv", csv + "5,5,1995\n", {"--years", "1990-1994"},
       "FID 4, field year: 1995 is outside --years 1990-1994"},
      {"not finite", "f.csv", csv + "nan,5,1990\n", {}, "FID 4, field x: a coordinate that is not finite"},
      {"no number", "f.csv", csv + "5,north,1990\n", {}, "FID 4, field y: 'north' is not a number"},
      {"beyond a float", "f.csv", csv + "1e39,5,1990\n", {},
       "FID 4, field x: a coordinate beyond the range of a 32-bit float"},
      {"a site in two places", "f.csv", "plot,x,y,year\nA,0,0,1990\nB,1000,100,1990\nC,0,1000,1990\nA,5,5,1991\n",
       {"--site-field", "plot"}, "FID 4, field plot: site 'A' at (5, 5), but at (0, 0) where it was first given"},
      {"text shown escaped", "f.csv", csv + "5,5,19\x1b[2J\n", {},
       "FID 4, field year: '19\\x1b[2J' is not a year (a whole number, or a date such as 1990-07-14)"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.label);
    ScratchDir dir;
    dir.Write(c.file, c.content);
    std::vector<std::string> args{"table", c.file};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const auto refused = RunSitehull(args, dir.path());
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "sitehull: " + std::string(c.file) + ": " + c.message + "\n");
    EXPECT_EQ(refused.out, "");

    args.push_back("--skip-invalid");
    const auto skipped = RunSitehull(args, dir.path());
    EXPECT_EQ(skipped.status, 0) << skipped.err;
    EXPECT_EQ(skipped.err, "sitehull: warning: " + std::string(c.file) + ": " + c.message +
                               " (skipped)\nsitehull: warning: " + c.file + ": 1 feature skipped\n");
    EXPECT_THAT(skipped.out, HasSubstr("\r\n1990,3,"));
  }
}

// What is refused before any feature: a layer in longitude/latitude without
// a projected system to evaluate in, a system that counts in another unit,
// a unit that the system contradicts, metres under PATCHSUM's rules, and
// the layer's options with a site file.
TEST(SitehullLayers, RefusesPlanesAndOptionsThatDoNotFit) {
  ScratchDir dir;
  dir.Write("f.csv", SourceFile("examples/fires.csv"));
  dir.Write("xy.csv", "x,y,year\n0,0,1990\n1000,0,1990\n0,1000,1990\n");
  dir.Write("sites.dat", ReadFixture("patchsum/worked.sites"));
  const auto made = Gdal("ogr2ogr", {"-a_srs", "EPSG:2314", "-oo", "X_POSSIBLE_NAMES=x", "-oo", "Y_POSSIBLE_NAMES=y",
                                     "clarke.gpkg", "xy.csv"},
                         dir);
  ASSERT_EQ(made.status, 0) << made.err;
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* message;
  };
  const Case cases[] = {
      {{"table", "f.csv", "--year-field", "date"}, 2,
       "sitehull: f.csv: the coordinates are longitude/latitude (WGS 84): name a projected system with --crs "
       "EPSG:NNNN, or --crs utm\n"},
      {{"table", "f.csv", "--year-field", "date", "--crs", "EPSG:4326"}, 2,
       "sitehull: f.csv: EPSG:4326 (WGS 84) is in longitude/latitude, not a projected system\n"},
      {{"table", "clarke.gpkg"}, 1,
       "sitehull: clarke.gpkg: the layer's coordinate system (Trinidad 1903 / Trinidad Grid (ftCla)) counts in "
       "Clarke's foot; the rules take metres or feet\n"},
      {{"table", "f.csv", "--year-field", "date", "--crs", "EPSG:32610"}, 2,
       "sitehull: the coordinates are in metres (EPSG:32610); patchsum takes feet: use --rules hulrep\n"},
      {{"table", "xy.csv", "--crs", "EPSG:32610", "--rules", "hulrep", "--unit", "feet"}, 2,
       "sitehull: --unit feet, but EPSG:32610 counts in metres\n"},
      {{"table", "sites.dat", "--crs", "utm"}, 2,
       "sitehull: sites.dat: --crs utm needs points in longitude/latitude; these coordinates have no system of their "
       "own: name it with --crs EPSG:NNNN\n"},
      {{"table", "sites.dat", "--year-field", "date"}, 2,
       "sitehull: --year-field is for a point layer; sites.dat is read as a site file\n"},
      {{"table", "f.csv"}, 1,
       "sitehull: f.csv: no field named year: name the year's field with --year-field (the layer's fields: lon, "
       "lat, date)\n"},
      {{"table", "xy.csv", "-o", "xy.csv"}, 2, "sitehull: the output is the point layer itself\n"},
  };
  for (const Case& c : cases) {
    const auto result = RunSitehull(c.args, dir.path());
    EXPECT_EQ(result.status, c.status) << c.args[1];
    EXPECT_THAT(result.err, ::testing::StartsWith(c.message));
  }
}

// The outputs of a projected input reproject (ogr2ogr -t_srs EPSG:4326),
// the GeoPackage has one geometry type in each layer, and the GeoJSON is in
// longitude/latitude unless asked for the plane's own coordinates.
TEST(SitehullLayers, OutputsReprojectWithOneGeometryTypePerLayer) {
  ScratchDir dir;
  dir.Write("fires.csv", ReadFixture("layers/fires.csv"));
  const std::vector<std::string> input{"fires.csv", "--crs", "EPSG:32610", "--rules", "hulrep"};
  const auto run = [&](std::vector<std::string> args) {
    args.insert(args.begin() + 1, input.begin(), input.end());
    const auto result = RunSitehull(args, dir.path());
    EXPECT_EQ(result.status, 0) << result.err;
  };
  run({"gpkg", "-o", "f.gpkg"});
  run({"geojson", "-o", "f.geojson"});
  run({"geojson", "--native", "-o", "native.geojson"});
  for (const char* name : {"f.gpkg", "f.geojson", "native.geojson"}) {
    const auto reprojected = Gdal("ogr2ogr", {"-t_srs", "EPSG:4326", std::string("wgs84-") + name, name}, dir);
    EXPECT_EQ(reprojected.status, 0) << name << ": " << reprojected.err;
  }
  const auto layers = Gdal("ogrinfo", {"-ro", "-q", "f.gpkg"}, dir);
  ASSERT_EQ(layers.status, 0) << layers.err;
  for (const char* layer : {"sites (Point)", "total_hull (Polygon)", "year_hulls (Polygon)",
                            "year_strips (Line String)", "year_points (Point)"}) {
    EXPECT_THAT(layers.out, HasSubstr(layer));
  }
  // Nine years with fires: eight hulls, one strip, one single site.
  for (const auto& [layer, count] : std::map<std::string, int>{
           {"sites", 14}, {"total_hull", 1}, {"year_hulls", 7}, {"year_strips", 1}, {"year_points", 1}}) {
    const auto summary = Gdal("ogrinfo", {"-ro", "-so", "f.gpkg", layer}, dir);
    EXPECT_THAT(summary.out, HasSubstr("Feature Count: " + std::to_string(count) + "\n")) << layer;
  }
  const std::string degrees = dir.Read("f.geojson"), native = dir.Read("native.geojson");
  EXPECT_EQ(degrees.find("\"crs\""), std::string::npos);
  EXPECT_THAT(degrees, ::testing::ContainsRegex("\"coordinates\": \\[-122\\.[0-9]+, 37\\.[0-9]+\\]"));
  EXPECT_THAT(native, HasSubstr("\"crs\": {\"type\": \"name\", \"properties\": {\"name\": \"urn:ogc:def:crs:EPSG::32610\"}}"));
  EXPECT_THAT(native, ::testing::ContainsRegex("\"coordinates\": \\[5[0-9]{5}(\\.[0-9]+)?, 41[0-9]{5}(\\.[0-9]+)?\\]"));
}

}  // namespace
