#pragma once
// Maps of the site plane for the pictures: the sites' extent, a frame that
// draws it at one scale for both axes (x to the right, y upward, the true
// aspect ratio), and the marks drawn on it: sites, hulls, strips, the scale
// bar and the site numbers.
#include <span>
#include <string_view>
#include <vector>

#include "sitehull/sitelabels.hpp"
#include "sitehull/source.hpp"
#include "sitehull/svgmarkup.hpp"

namespace sitehull {

// Colours the maps share.
inline constexpr const char* kHullFill = "#f4a259";
inline constexpr const char* kHullStroke = "#bc4b18";
inline constexpr const char* kFlagged = "#9c2a0e";
inline constexpr const char* kFaint = "#b8b8b8";
inline constexpr const char* kTrueHull = "#1d4e89";

// The sites' extent in the plane, with a margin; never empty, so sites on
// one line or in one place still get a map of some size.
struct Extent {
  double min_x, min_y, width, height;
};

Extent ExtentOf(std::span<const Point> sites);

// A map of the extent at one scale for both axes, placed at (left, top).
struct MapFrame {
  Extent extent;
  double scale, left, top;

  double Width() const { return extent.width * scale; }
  double Height() const { return extent.height * scale; }
  // Of a stored site (Point) or of a site as written (WrittenPoint).
  template <class P>
  double X(const P& p) const { return left + (p.x - extent.min_x) * scale; }
  template <class P>
  double Y(const P& p) const { return top + (extent.min_y + extent.height - p.y) * scale; }
  Box Bounds() const { return Box{left, top, left + Width(), top + Height()}; }
};

// The largest scale at which the extent fits the box.
double FitScale(const Extent& extent, double box_width, double box_height);

// The sites as dots on `map`, for placing their numbers.
std::vector<MapDot> DotsOf(const MapFrame& map, std::span<const Point> sites);

// Where ScaleBar draws on `map`, so that site numbers keep off it.
Box ScaleBarBox(const MapFrame& map, std::string_view unit);

// The map of all sites that heads the pictures (the overview): the places
// of its site numbers, clear of its scale bar, and how many of them were
// left out.
std::vector<SiteLabel> OverviewNumbers(const MapFrame& map, const std::vector<MapDot>& dots, std::string_view unit);
std::size_t LeftOut(const std::vector<SiteLabel>& labels);
// "3 of 40 site numbers left out where the sites crowd too closely".
std::string LeftOutText(std::size_t left_out, std::size_t sites);

class MapDrawing {
 public:
  explicit MapDrawing(SvgMarkup& svg) : svg_(svg) {}

  // The map's ground.
  void Frame(const MapFrame& map);
  void Dots(const MapFrame& map, std::span<const Point> points, double radius, const char* fill);
  // A hull as a filled polygon, a strip as a thick line, a single site as a
  // ring; `weight` scales the strokes.
  void Shape(const MapFrame& map, std::span<const Point> shape, double weight);
  // An outline alone, dashed: the hull of all sites behind one year.
  void Outline(const MapFrame& map, std::span<const Point> shape, const char* stroke, double weight);
  // The true hull, dashed over the legacy one where the two differ.
  void TrueHull(const MapFrame& map, std::span<const WrittenPoint> shape, double weight);
  // A bar of a round length in the plane's unit at the map's lower left.
  void ScaleBar(const MapFrame& map, std::string_view unit);
  // The site numbers where PlaceSiteNumbers put them, leaders drawn from
  // the site's dot to its number.
  void SiteNumbers(const std::vector<MapDot>& dots, const std::vector<SiteLabel>& labels, double size);
  // A year on its panel, a small map of its own: its hull, strip or single
  // site, the true hull dashed (none where `true_hull` is empty), and its
  // fires.
  void YearPanel(const MapFrame& map, std::span<const Point> shape, std::span<const WrittenPoint> true_hull,
                 std::span<const Point> flagged);
  // The overview: the ground, the hull of all sites, every site with its
  // number where OverviewNumbers put it, and the scale bar.
  void Overview(const MapFrame& map, std::span<const Point> sites, std::span<const Point> total_hull,
                const std::vector<MapDot>& dots, const std::vector<SiteLabel>& labels, std::string_view unit);

 private:
  SvgMarkup& svg_;
};

}  // namespace sitehull
