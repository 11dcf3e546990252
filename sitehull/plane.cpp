/*
 * Settles which plane the sites are evaluated in and how their coordinates get there.
 * ParseCrsRequest reads the option's text; ResolvePlane combines it with the data's own system and
 * returns a Plane together with the Projection into it. PlaneOf is the gate for systems known to
 * GDAL: it refuses those that are not planar or not in a listed unit. Failures are thrown as
 * CrsError, whose usage flag tells a bad request from bad input. ToLongitudeLatitude later leads
 * back from the finished plane, through its stored WKT.
 */
#include "sitehull/plane.hpp"

#include <ogr_spatialref.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace sitehull {
namespace {

// The linear units a plane may count in, by their length in metres.
struct UnitEntry {
  double metres;
  Unit unit;
  const char* name;
};
// The two feet differ by about two parts in a million (0.3048006 against 0.3048 metres), far more
// than the tolerance in PlaneOf, so they cannot be confused. Both count as Unit::kFeet and differ
// only in name.
constexpr UnitEntry kUnits[] = {
    {1.0, Unit::kMetres, "metres"},
    {0.3048, Unit::kFeet, "feet"},
    {1200.0 / 3937.0, Unit::kFeet, "US survey feet"},
};

// A system of the EPSG registry, x east (or longitude) first whatever the
// registry's axis order.
OGRSpatialReference FromEpsg(int code) {
  OGRSpatialReference srs;
  if (srs.importFromEPSG(code) != OGRERR_NONE) {
    throw CrsError{"EPSG:" + std::to_string(code) + " is no coordinate system that PROJ knows", true};
  }
  // Without this, a system registered with latitude or northing first would have x and y swapped
  // when points are transformed.
  srs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  return srs;
}

std::string NameOf(const OGRSpatialReference& srs) {
  const char* name = srs.GetName();
  return name ? name : "an unnamed coordinate system";
}

// The EPSG code of `srs`: its own authority's, or that of the registry's
// entry it matches fully (a Shapefile's .prj names none).
std::string EpsgCodeOf(const OGRSpatialReference& srs) {
  const char* authority = srs.GetAuthorityName(nullptr);
  if (authority && std::strcmp(authority, "EPSG") == 0) {
    if (const char* code = srs.GetAuthorityCode(nullptr)) return code;
  }
  // 100 is the full confidence, so a merely similar entry is not taken for the system; without a
  // match the code stays empty.
  std::unique_ptr<OGRSpatialReference> match(srs.FindBestMatch(100, "EPSG"));
  if (!match) return "";
  const char* match_authority = match->GetAuthorityName(nullptr);
  const char* code = match->GetAuthorityCode(nullptr);
  if (match_authority && code && std::strcmp(match_authority, "EPSG") == 0) return code;
  return "";
}

// The plane of a projected (or local) system; CrsError for any other kind
// and for a unit that is neither metres nor feet.
Plane PlaneOf(const OGRSpatialReference& srs, const std::string& what, bool requested) {
  // Tested apart from the other refusals so that longitude/latitude, the likeliest mistake, gets a
  // message of its own.
  if (srs.IsGeographic()) {
    throw CrsError{what + " (" + NameOf(srs) + ") is in longitude/latitude, not a projected system", requested};
  }
  if (!srs.IsProjected() && !srs.IsLocal()) {
    throw CrsError{what + " (" + NameOf(srs) + ") is not a projected system", requested};
  }
  const char* unit_name = nullptr;
  const double metres = srs.GetLinearUnits(&unit_name);
  for (const UnitEntry& entry : kUnits) {
    // The tolerance is relative, to admit a unit length that was rounded when written as decimal
    // text.
    if (std::fabs(metres - entry.metres) <= 1e-12 * entry.metres) {
      Plane plane;
      plane.unit = entry.unit;
      plane.unit_name = entry.name;
      char* wkt = nullptr;
      const char* options[] = {"FORMAT=WKT2_2019", nullptr};
      if (srs.exportToWkt(&wkt, options) == OGRERR_NONE && wkt) plane.wkt = wkt;
      // The exported string is the caller's to free, and the plane has its own copy by now.
      // CPLFree accepts null, so a failed export needs no branch.
      CPLFree(wkt);
      plane.epsg = EpsgCodeOf(srs);
      return plane;
    }
  }
  throw CrsError{what + " (" + NameOf(srs) + ") counts in " + (unit_name ? unit_name : "an unnamed unit") +
                 "; the rules take metres or feet", requested};
}

// The UTM zone (on WGS 84) of a longitude/latitude.
int UtmCode(double longitude, double latitude) {
  // Zones are 6 degrees wide, counted from 180 west: longitude -122.4 gives floor(57.6 / 6) + 1 =
  // 10, so EPSG:32610 in the north and 32710 in the south. Longitude 180 would give 61 and is
  // clamped to 60.
  const int zone = std::clamp(static_cast<int>(std::floor((longitude + 180.0) / 6.0)) + 1, 1, 60);
  return (latitude >= 0 ? 32600 : 32700) + zone;
}

OGRSpatialReference Wgs84() {
  OGRSpatialReference srs;
  srs.SetWellKnownGeogCS("WGS84");
  srs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  return srs;
}

}  // namespace

std::optional<CrsRequest> ParseCrsRequest(std::string_view text) {
  if (text.size() == 3 && (text[0] | 0x20) == 'u' && (text[1] | 0x20) == 't' && (text[2] | 0x20) == 'm') {
    return CrsRequest{CrsRequest::Kind::kUtm, 0};
  }
  constexpr std::string_view kPrefix = "epsg:";
  // Leaves at least one character after the prefix and keeps the loop below within the text.
  if (text.size() <= kPrefix.size()) return std::nullopt;
  for (std::size_t i = 0; i < kPrefix.size(); ++i) {
    // Setting bit 0x20 turns a capital letter into its small one; the colon already has that bit
    // and stays as it is.
    if ((text[i] | 0x20) != kPrefix[i]) return std::nullopt;
  }
  int code = 0;
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data() + kPrefix.size(), end, code);
  // Refuses text after the number, as in "EPSG:32610x", as well as a number too large for int,
  // zero and negatives.
  if (error != std::errc() || at != end || code <= 0) return std::nullopt;
  return CrsRequest{CrsRequest::Kind::kEpsg, code};
}

std::string Plane::Describe() const {
  if (!epsg.empty()) return "EPSG:" + epsg;
  if (wkt.empty()) return "no known system";
  OGRSpatialReference srs;
  return srs.importFromWkt(wkt.c_str()) == OGRERR_NONE ? NameOf(srs) : "an unnamed coordinate system";
}

Plane LocalPlane(Unit unit) {
  Plane plane;
  plane.unit = unit;
  plane.unit_name = unit == Unit::kFeet ? "feet" : "metres";
  return plane;
}

std::string LocalSystemWkt(Unit unit) {
  const bool feet = unit == Unit::kFeet;
  return std::string("ENGCRS[\"site file plane, ") + (feet ? "feet" : "metres") +
         "\",EDATUM[\"site file\"],CS[Cartesian,2],"
         "AXIS[\"easting (x)\",east,ORDER[1]],AXIS[\"northing (y)\",north,ORDER[2]],"
         "LENGTHUNIT[" + (feet ? "\"foot\",0.3048" : "\"metre\",1") + "]]";
}

// These are defaulted here because the header only declares the transformation's class, while
// unique_ptr needs the full type to delete it.
Projection::Projection() = default;
Projection::~Projection() = default;
Projection::Projection(Projection&&) noexcept = default;
Projection& Projection::operator=(Projection&&) noexcept = default;

Projection::Projection(const OGRSpatialReference& from, const OGRSpatialReference& to) {
  // Equal systems leave transform_ null, which is what IsIdentity reports and what makes Apply
  // pass points through unchanged.
  if (from.IsSame(&to)) return;
  transform_.reset(OGRCreateCoordinateTransformation(&from, &to));
  if (!transform_) {
    throw CrsError{"no coordinate operation from " + NameOf(from) + " to " + NameOf(to)};
  }
}

bool Projection::Apply(double& x, double& y) const {
  if (!transform_) return std::isfinite(x) && std::isfinite(y);
  // A result that is not finite counts as a failure even when Transform reports success.
  return transform_->Transform(1, &x, &y) && std::isfinite(x) && std::isfinite(y);
}

PlaneAndProjection ResolvePlane(const OGRSpatialReference* source, const std::optional<CrsRequest>& request,
                                Unit unit, CentreSource& centre) {
  using Kind = CrsRequest::Kind;
  if (!source) {
    // The coordinates have no system of their own: --crs names it.
    if (!request) return {LocalPlane(unit), Projection()};
    if (request->kind == Kind::kUtm) {
      throw CrsError{"--crs utm needs points in longitude/latitude; these coordinates have no system of "
                     "their own: name it with --crs EPSG:NNNN", true};
    }
    // The request only labels such data: its coordinates are taken to be in the named system
    // already, so the projection is the identity.
    const OGRSpatialReference named = FromEpsg(request->code);
    return {PlaneOf(named, "EPSG:" + std::to_string(request->code), true), Projection()};
  }
  // A copy, so that setting the axis order leaves the caller's object alone.
  OGRSpatialReference own(*source);
  own.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  if (!request) {
    if (own.IsGeographic()) {
      throw CrsError{"the coordinates are longitude/latitude (" + NameOf(own) +
                     "): name a projected system with --crs EPSG:NNNN, or --crs utm", true};
    }
    return {PlaneOf(own, "the layer's coordinate system", false), Projection()};
  }
  int code = request->code;
  if (request->kind == Kind::kUtm) {
    double x = 0, y = 0;
    centre.Centre(x, y);
    // UtmCode takes degrees, so the centre of projected data is first converted to
    // longitude/latitude.
    if (!own.IsGeographic()) {
      const Projection to_degrees(own, Wgs84());
      if (!to_degrees.Apply(x, y)) throw CrsError{"the points' centre has no longitude/latitude"};
    }
    code = UtmCode(x, y);
  }
  const OGRSpatialReference target = FromEpsg(code);
  PlaneAndProjection result{PlaneOf(target, "EPSG:" + std::to_string(code), true), Projection(own, target)};
  return result;
}

Projection ToLongitudeLatitude(const Plane& plane) {
  OGRSpatialReference srs;
  // A plane without a system has an empty WKT, which fails to import and ends in this error.
  if (srs.importFromWkt(plane.wkt.c_str()) != OGRERR_NONE) throw CrsError{"the plane's system cannot be read"};
  srs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  return Projection(srs, Wgs84());
}

}  // namespace sitehull
