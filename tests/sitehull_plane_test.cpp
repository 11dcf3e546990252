// The plane of the evaluation: which coordinate systems are taken and in
// which unit, which are refused and why, and projections that agree with
// PROJ's own command-line tool.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <ogr_spatialref.h>

#include <cmath>
#include <sstream>

#include "sitehull/gdal.hpp"
#include "sitehull/plane.hpp"
#include "tests/sitehull_support.hpp"

namespace {

using sitehull::CrsError;
using sitehull::CrsRequest;
using sitehull::ParseCrsRequest;
using sitehull::ResolvePlane;
using sitehull::Unit;
using ::testing::HasSubstr;

// Stands in for the site data's centre: it hands out a fixed point, in the source system's own
// coordinates, and counts the requests so that a test can check how often the resolver asks.
class FixedCentre final : public sitehull::CentreSource {
 public:
  FixedCentre(double x, double y) : x_(x), y_(y) {}
  void Centre(double& x, double& y) override {
    x = x_;
    y = y_;
    ++asked;
  }
  // Only ever counts up, so a test that checks it builds a new FixedCentre for each case.
  int asked = 0;

 private:
  double x_, y_;
};

// A code that fails to import marks the test failed but does not stop it, because gtest's ASSERT
// macros cannot be used in a function that returns a value.
OGRSpatialReference System(int code) {
  OGRSpatialReference srs;
  EXPECT_EQ(srs.importFromEPSG(code), OGRERR_NONE);
  return srs;
}

// Gives the text of the CrsError, or "(taken)" when the request is accepted, so that a missing
// refusal shows up as a readable mismatch. Other exceptions pass through to gtest. An empty
// request parses to no request at all and so stands for a run without --crs; a mistyped one would
// silently do the same here.
std::string Refusal(const OGRSpatialReference* source, const std::string& request) {
  FixedCentre centre(0, 0);
  try {
    ResolvePlane(source, ParseCrsRequest(request), Unit::kFeet, centre);
  } catch (const CrsError& error) {
    return error.message;
  }
  return "(taken)";
}

TEST(CrsRequest, EpsgCodesAndUtmOnly) {
  EXPECT_EQ(ParseCrsRequest("EPSG:32610")->code, 32610);
  EXPECT_EQ(ParseCrsRequest("epsg:2227")->code, 2227);
  EXPECT_EQ(ParseCrsRequest("UTM")->kind, CrsRequest::Kind::kUtm);
  // The whole text has to fit: a number without its prefix, digits with a letter after them, and
  // codes of zero or below all give no request.
  for (const char* bad : {"", "EPSG:", "EPSG:x", "EPSG:12a", "32610", "EPSG:-5", "EPSG:0", "utm10", "WGS84"}) {
    EXPECT_FALSE(ParseCrsRequest(bad)) << bad;
  }
}

// Which plane each kind of data gets, and in which unit.
TEST(ResolvePlane, UnitAndSystemOfEachCase) {
  sitehull::UseGdal();
  FixedCentre centre(-122.4, 37.7);
  const OGRSpatialReference us_feet = System(2227), feet = System(2868), utm = System(32610), degrees = System(4326);
  struct Case {
    const char* label;
    const OGRSpatialReference* source;
    const char* request;
    Unit unit;
    const char* unit_name;
    const char* epsg;
  };
  // Every row passes metres as the caller's unit, so the rows that expect feet show that a
  // system's own unit wins; only the first row falls back on the caller's. Both kinds of foot map
  // to kFeet, and unit_name alone tells them apart.
  const Case cases[] = {
      {"no system, none named: a local plane in the unit given", nullptr, "", Unit::kMetres, "metres", ""},
      {"no system, --crs names it", nullptr, "EPSG:2227", Unit::kFeet, "US survey feet", "2227"},
      {"projected in US survey feet", &us_feet, "", Unit::kFeet, "US survey feet", "2227"},
      {"projected in feet", &feet, "", Unit::kFeet, "feet", "2868"},
      {"projected in metres", &utm, "", Unit::kMetres, "metres", "32610"},
      {"projected into another system", &utm, "EPSG:2227", Unit::kFeet, "US survey feet", "2227"},
      {"degrees into UTM by code", &degrees, "EPSG:32610", Unit::kMetres, "metres", "32610"},
      {"degrees into the UTM zone of the centre", &degrees, "utm", Unit::kMetres, "metres", "32610"},
  };
  for (const Case& c : cases) {
    const auto resolved = ResolvePlane(c.source, ParseCrsRequest(c.request), Unit::kMetres, centre);
    EXPECT_EQ(resolved.plane.unit, c.unit) << c.label;
    EXPECT_EQ(resolved.plane.unit_name, c.unit_name) << c.label;
    EXPECT_EQ(resolved.plane.epsg, c.epsg) << c.label;
    EXPECT_EQ(resolved.plane.HasSystem(), *c.epsg != 0) << c.label;
  }
}

TEST(ResolvePlane, UtmZoneOfTheCentreInEitherHemisphere) {
  sitehull::UseGdal();
  const OGRSpatialReference degrees = System(4326), utm = System(32610);
  struct Case {
    const OGRSpatialReference* source;
    double x, y;
    const char* epsg;
  };
  // The zone is floor((longitude + 180) / 6) + 1, on 32600 in the north and 32700 in the south:
  // -70.6 gives floor(18.23) + 1 = 19, hence 32719. The last centre is in metres, so it has to be
  // turned into longitude/latitude before this applies.
  const Case cases[] = {{&degrees, -70.6, -33.4, "32719"}, {&degrees, 151.2, -33.9, "32756"},
                        {&degrees, 2.35, 48.85, "32631"}, {&utm, 550000, 4180000, "32610"}};
  for (const Case& c : cases) {
    FixedCentre centre(c.x, c.y);
    EXPECT_EQ(ResolvePlane(c.source, CrsRequest{CrsRequest::Kind::kUtm, 0}, Unit::kFeet, centre).plane.epsg, c.epsg);
    EXPECT_EQ(centre.asked, 1);
  }
}

TEST(ResolvePlane, RefusalsSayWhy) {
  sitehull::UseGdal();
  const OGRSpatialReference degrees = System(4326), clarke = System(2314);
  EXPECT_THAT(Refusal(&degrees, ""), HasSubstr("longitude/latitude (WGS 84): name a projected system with --crs"));
  EXPECT_THAT(Refusal(&clarke, ""), HasSubstr("counts in Clarke's foot; the rules take metres or feet"));
  EXPECT_THAT(Refusal(nullptr, "EPSG:2314"), HasSubstr("EPSG:2314 (Trinidad 1903 / Trinidad Grid (ftCla)) counts in Clarke's foot"));
  EXPECT_THAT(Refusal(nullptr, "EPSG:4326"), HasSubstr("EPSG:4326 (WGS 84) is in longitude/latitude, not a projected system"));
  EXPECT_THAT(Refusal(&degrees, "EPSG:4978"), HasSubstr("is not a projected system"));
  EXPECT_THAT(Refusal(nullptr, "utm"), HasSubstr("--crs utm needs points in longitude/latitude"));
  EXPECT_THAT(Refusal(nullptr, "EPSG:999999"), HasSubstr("EPSG:999999 is no coordinate system that PROJ knows"));
}

// Longitude/latitude into UTM zone 10 and into California's state plane in
// US survey feet, point for point as cs2cs projects them, to 1 mm.
TEST(Projection, AgreesWithCs2cs) {
  sitehull::UseGdal();
  const OGRSpatialReference degrees = System(4326);
  const double points[][2] = {{-122.41942, 37.77493}, {-121.89496, 37.33939}, {-123.5, 38.9}, {-120.0001, 36.0}};
  for (const int code : {32610, 2227}) {
    FixedCentre centre(0, 0);
    const auto resolved = ResolvePlane(&degrees, CrsRequest{CrsRequest::Kind::kEpsg, code}, Unit::kFeet, centre);
    std::string input;
    // Latitude goes first, the axis order that EPSG:4326 defines and cs2cs follows, while the
    // points and Apply have longitude first.
    for (const auto& p : points) input += std::to_string(p[1]) + " " + std::to_string(p[0]) + "\n";
    const testing_support::ScratchDir dir;
    const auto result = testing_support::RunProgram(
        "/usr/bin/cs2cs", {"-f", "%.6f", "EPSG:4326", "EPSG:" + std::to_string(code)}, dir.path(), input);
    ASSERT_EQ(result.status, 0) << result.err;
    std::istringstream lines(result.out);
    for (const auto& p : points) {
      // Goes through the same six-decimal text that cs2cs reads, so both sides project identical
      // numbers; a rounding of 0.0000005 degrees is already about 5 cm, far over the limit.
      double x = std::stod(std::to_string(p[0])), y = std::stod(std::to_string(p[1]));
      ASSERT_TRUE(resolved.projection.Apply(x, y));
      double ex, ey;
      std::string z;
      // cs2cs prints a height as well; it is read only to keep the next point's line in step.
      lines >> ex >> ey >> z;
      // A US survey foot is 1200/3937 m, so the 1 mm limit holds for both systems: a gap of 0.003
      // feet counts as 0.0009 m and passes.
      const double metres = code == 2227 ? 1200.0 / 3937.0 : 1.0;
      EXPECT_LT(std::hypot(x - ex, y - ey) * metres, 0.001) << code << ": " << p[0] << " " << p[1];
    }
  }
}

// The plane's coordinates back into longitude/latitude, as the GIS outputs
// write them: the round trip ends where it started.
TEST(Projection, BackToLongitudeLatitude) {
  sitehull::UseGdal();
  const OGRSpatialReference degrees = System(4326);
  FixedCentre centre(0, 0);
  const auto resolved = ResolvePlane(&degrees, CrsRequest{CrsRequest::Kind::kEpsg, 2227}, Unit::kFeet, centre);
  const auto back = sitehull::ToLongitudeLatitude(resolved.plane);
  double x = -122.41942, y = 37.77493;
  ASSERT_TRUE(resolved.projection.Apply(x, y));
  // Apply overwrites its arguments. Without this check, two projections that left the point
  // untouched would pass the round trip.
  EXPECT_GT(x, 1e6);
  ASSERT_TRUE(back.Apply(x, y));
  EXPECT_NEAR(x, -122.41942, 1e-9);
  EXPECT_NEAR(y, 37.77493, 1e-9);
}

}  // namespace
