#pragma once
// The sites, the hull of all sites and the years as a GeoPackage, written
// through GDAL in the plane's coordinate system (a local engineering one in
// feet or metres when none is known), one geometry type per layer:
//   sites        Point       site (its number)
//   total_hull   Polygon     the total's area, vertices
//   year_hulls   Polygon     a year whose hull has three or more vertices
//   year_strips  LineString  a year of two sites (the strip rule), or of
//                            sites on one line
//   year_points  Point       a year of one site, or of one place
// Each year feature has the table's columns; a year without fires is in
// no layer (the table has it).
#include <memory>

#include "sitehull/sink.hpp"

namespace sitehull {

// The GeoPackage is built in a temporary directory of its own and copied
// into the output at the end, so it goes wherever an output may go and
// replaces a file only once it is whole.
std::unique_ptr<YearSink> MakeGeoPackageWriter(const SinkContext& context);

}  // namespace sitehull
