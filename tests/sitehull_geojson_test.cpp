// `sitehull geojson` read by a real GIS client: GDAL's ogrinfo opens the
// layer as a projected (engineering) one in the file's unit, counts every
// feature, and reads each year's fields as the table gives them, with a
// Polygon for a hull, a LineString for a strip, a Point for one site and no
// geometry for none.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/sitehull_support.hpp"

namespace {

using ::testing::HasSubstr;
using testing_support::RunProgram;
using testing_support::RunSitehull;
using testing_support::ScratchDir;

struct Feature {
  std::map<std::string, std::string> fields;
  std::string geometry;  // the geometry's type as ogrinfo writes it; empty for none
};

struct Layer {
  std::string summary;  // everything before the first feature
  std::vector<Feature> features;
};

// ogrinfo -al: "OGRFeature(layer):N" starts a feature, "  name (Type) = value"
// is a field and an indented upper-case word starts its geometry.
Layer ReadWithOgrinfo(const ScratchDir& dir, const std::string& name) {
  const auto result = RunProgram("/usr/bin/ogrinfo", {"-ro", "-al", name}, dir.path());
  EXPECT_EQ(result.status, 0) << result.err;
  Layer layer;
  std::istringstream lines(result.out);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("OGRFeature(")) {
      layer.features.emplace_back();
    } else if (layer.features.empty()) {
      layer.summary += line + "\n";
    } else if (const auto equals = line.find(") = "); line.starts_with("  ") && equals != std::string::npos) {
      const std::string name = line.substr(2, line.find(" (") - 2);
      layer.features.back().fields[name] = line.substr(equals + 4);
    } else if (line.size() > 2 && line.starts_with("  ") && std::isupper(static_cast<unsigned char>(line[2]))) {
      layer.features.back().geometry = line.substr(2, line.find(' ', 2) - 2);
    }
  }
  return layer;
}

// The CSV rows of `sitehull table` as fields by the header's names.
std::vector<std::map<std::string, std::string>> TableRows(const std::string& csv) {
  std::vector<std::map<std::string, std::string>> rows;
  std::istringstream lines(csv);
  std::string line;
  std::getline(lines, line);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  std::vector<std::string> names;
  std::istringstream header(line);
  for (std::string name; std::getline(header, name, ',');) names.push_back(name);
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::map<std::string, std::string> row;
    std::istringstream fields(line);
    for (const std::string& name : names) std::getline(fields, row[name], ',');
    rows.push_back(row);
  }
  return rows;
}

const std::map<std::string, std::string> kGeometryOfRule{
    {"none", ""}, {"single", "POINT"}, {"strip", "LINESTRING"}, {"strip-minimum", "LINESTRING"}, {"hull", "POLYGON"}, {"hull-minimum", "POLYGON"}};

struct LayerCase {
  std::string label;
  std::string sites;
  std::vector<std::string> options;
  int site_count;
  std::string unit;  // in the layer's coordinate system
  friend void PrintTo(const LayerCase& c, std::ostream* os) { *os << c.label; }
};

class SitehullGeoJson : public ::testing::TestWithParam<LayerCase> {};

TEST_P(SitehullGeoJson, OgrinfoReadsTheLayer) {
  const LayerCase& c = GetParam();
  ScratchDir dir;
  dir.Write("sites.dat", c.sites);
  std::vector<std::string> args{"geojson", "sites.dat", "-o", "sites.geojson"};
  args.insert(args.end(), c.options.begin(), c.options.end());
  const auto made = RunSitehull(args, dir.path());
  ASSERT_EQ(made.status, 0) << made.err;
  args = {"table", "sites.dat"};
  args.insert(args.end(), c.options.begin(), c.options.end());
  const auto table = RunSitehull(args, dir.path());
  ASSERT_EQ(table.status, 0) << table.err;
  const auto rows = TableRows(table.out);

  const Layer layer = ReadWithOgrinfo(dir, "sites.geojson");
  const std::size_t count = static_cast<std::size_t>(c.site_count) + 1 + rows.size();
  EXPECT_THAT(layer.summary, HasSubstr("Feature Count: " + std::to_string(count)));
  EXPECT_THAT(layer.summary, HasSubstr("ENGCRS["));
  EXPECT_THAT(layer.summary, HasSubstr("LENGTHUNIT[\"" + c.unit + "\""));
  ASSERT_EQ(layer.features.size(), count);

  for (int i = 0; i < c.site_count; ++i) {
    EXPECT_EQ(layer.features[i].fields.at("kind"), "site");
    EXPECT_EQ(layer.features[i].fields.at("site"), std::to_string(i + 1));
    EXPECT_EQ(layer.features[i].geometry, "POINT");
  }
  const Feature& total = layer.features[static_cast<std::size_t>(c.site_count)];
  EXPECT_EQ(total.fields.at("kind"), "total");
  EXPECT_EQ(total.geometry, "POLYGON");
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Feature& year = layer.features[static_cast<std::size_t>(c.site_count) + 1 + i];
    SCOPED_TRACE(rows[i].at("year"));
    EXPECT_EQ(year.fields.at("kind"), "year");
    for (const char* name : {"year", "fires", "rule", "vertices"}) {
      EXPECT_EQ(year.fields.at(name), rows[i].at(name)) << name;
    }
    const bool patchsum = rows[i].contains("area_acres");
    for (const char* name : {patchsum ? "area_acres" : "area_ha", patchsum ? "share_fraction" : "share_percent"}) {
      EXPECT_EQ(std::stof(year.fields.at(name)), std::stof(rows[i].at(name))) << name;
    }
    const std::string& rule = rows[i].at("rule");
    // A hull of sites on one line has fewer than three vertices.
    const int vertices = std::stoi(rows[i].at("vertices"));
    const std::string expected = rule.starts_with("hull") && vertices < 3
                                     ? (vertices == 2 ? "LINESTRING" : "POINT")
                                     : kGeometryOfRule.at(rule);
    EXPECT_EQ(year.geometry, expected);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Layers, SitehullGeoJson,
    ::testing::Values(
        LayerCase{"WorkedFeet", testing_support::ReadFixture("patchsum/worked.sites"), {}, 5, "foot"},
        LayerCase{"GeneratedMetres",
                  testing_support::GenerateSiteFile({11, 99, 40, 500000, 4000000, 20000, false}),
                  {"--rules", "hulrep", "--unit", "metres"},
                  99,
                  "metre"},
        // Three sites on one line among others: a hull at its minimum drawn as a line.
        LayerCase{"OnOneLine", "0 0\r\n100 100\r\n200 200\r\n0 300\r\n\r\n1990 0 1 1 0\r\n1991 1 1 1 0\r\n", {}, 4,
                  "foot"}),
    [](const auto& info) { return info.param.label; });

}  // namespace
