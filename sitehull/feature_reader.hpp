#pragma once
// What one feature of a point layer gives: its year (a whole number, a
// date or a date and time), its site field, its coordinates (a point
// geometry, or a CSV's two columns), or why it cannot be taken, in words
// that name the feature by its FID and the field.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "sitehull/point_layer.hpp"

class OGRFeature;
class OGRFeatureDefn;

namespace sitehull {

// The fields a feature is read from, by index; -1 for none.
struct LayerFields {
  int year = -1;
  int site = -1;         // -1: sites by location
  int x = -1, y = -1;    // -1: the geometry
  bool degrees = false;  // the columns are longitude/latitude
};

// The fields that the options name, or the usual ones: "year"; for a CSV
// the first pair of x/y, easting/northing, lon/lat, long/lat, lng/lat,
// longitude/latitude that it has (any case), or its geometry column.
// Throws LayerError naming what is missing and the fields there are.
LayerFields FindFields(const OGRFeatureDefn& definition, const LayerOptions& options, bool csv);

// The year of a text: a whole number ("1990", "-44"), or a date or a date
// and time that begins with it ("1990-07-14", "1990/07/14",
// "1990-07-14T10:30"); blanks around it are ignored.
std::optional<std::int64_t> YearOfText(std::string_view text);

// A coordinate column's number (blanks around it ignored), or nullopt.
std::optional<double> CoordinateOfText(std::string_view text);

// What one feature gives.
struct Taken {
  std::int64_t year = 0;
  double x = 0, y = 0;
  std::string site;     // its site field, when one is named
  std::string refusal;  // empty when the feature is a fire: "FID 17, field year: ..."
};

class FeatureReader {
 public:
  FeatureReader(const OGRFeatureDefn& definition, const LayerFields& fields)
      : definition_(definition), fields_(fields) {}

  // The feature's year, site and coordinates as the layer has them.
  Taken Take(const OGRFeature& feature) const;
  // Its coordinates alone: a CSV's two columns, or its point geometry;
  // false, with `where` (the field or "geometry") and `why`, when it has
  // no finite ones.
  bool Coordinates(const OGRFeature& feature, double& x, double& y, std::string& where, std::string& why) const;
  // "field NAME", for a message.
  std::string FieldText(int index) const;
  // The words for a feature that cannot be taken, made only for one that is
  // refused: "FID 17, WHERE: WHY".
  static std::string Refusal(const OGRFeature& feature, std::string_view where, std::string_view why);

 private:
  bool Year(const OGRFeature& feature, std::int64_t& year, std::string& why) const;

  const OGRFeatureDefn& definition_;
  LayerFields fields_;
};

}  // namespace sitehull
