#pragma once
// The plane the sites are evaluated in: a projected coordinate system when
// one is known, and its linear unit, which decides the rules' divisor (feet
// or metres). Data with a system of its own in longitude/latitude is
// projected into the plane through PROJ; data without one (a site file, a
// CSV of x and y) is in the plane that --crs names, or in a local plane of
// no known system.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "sitehull/rules.hpp"

class OGRSpatialReference;
class OGRCoordinateTransformation;

namespace sitehull {

// What --crs asks for: a projected system by its EPSG code, or the UTM zone
// of the points' centre.
struct CrsRequest {
  enum class Kind { kEpsg, kUtm };
  Kind kind = Kind::kEpsg;
  int code = 0;
};

// "EPSG:NNNN" (the letters in any case) or "utm"; nullopt for other text.
std::optional<CrsRequest> ParseCrsRequest(std::string_view text);

// A coordinate system that cannot be used, and why.
struct CrsError {
  std::string message;
  bool usage = false;  // the fault is --crs's (or its absence), not the input's
};

struct Plane {
  Unit unit = Unit::kFeet;
  std::string unit_name = "feet";  // "feet", "metres" or "US survey feet"
  std::string wkt;                 // the projected system (WKT2); empty when none is known
  std::string epsg;                // its EPSG code ("32610"), when it has one

  bool HasSystem() const { return !wkt.empty(); }
  // "EPSG:32610", or the system's name, or "no known system".
  std::string Describe() const;
};

// A plane of no known system, in feet or metres.
Plane LocalPlane(Unit unit);

// Such a plane as a local engineering coordinate system (WKT2), which GDAL
// and QGIS take as projected, in its unit, and tie to no place on Earth.
std::string LocalSystemWkt(Unit unit);

// From one system's coordinates into another's (x east or longitude first),
// or unchanged. Built once, used for every point.
class Projection {
 public:
  Projection();  // unchanged
  Projection(const OGRSpatialReference& from, const OGRSpatialReference& to);
  ~Projection();
  Projection(Projection&&) noexcept;
  Projection& operator=(Projection&&) noexcept;

  bool IsIdentity() const { return !transform_; }
  // False when the point cannot be projected (outside the projection's
  // domain); x and y are then unspecified.
  bool Apply(double& x, double& y) const;

 private:
  std::unique_ptr<OGRCoordinateTransformation> transform_;
};

// How data whose own system is `source` (null: none of its own) comes into
// the plane, with the --crs request and, for "utm", the longitude/latitude
// of the points' centre (asked only when needed). `unit` is the unit of data
// with no system of its own. Throws CrsError for a request that is not a
// projected system, a system in a unit other than metres or feet, data in
// longitude/latitude without a request, "utm" for data that has no
// longitude/latitude.
struct PlaneAndProjection {
  Plane plane;
  Projection projection;
};
class CentreSource {
 public:
  virtual ~CentreSource() = default;
  // The centre of the points' extent in the source's own coordinates.
  virtual void Centre(double& x, double& y) = 0;
};
PlaneAndProjection ResolvePlane(const OGRSpatialReference* source, const std::optional<CrsRequest>& request,
                                Unit unit, CentreSource& centre);

// From the plane into longitude/latitude on WGS 84 (longitude first), for
// outputs as RFC 7946 asks. The plane must have a system.
Projection ToLongitudeLatitude(const Plane& plane);

}  // namespace sitehull
