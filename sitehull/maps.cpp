/*
 * Draws the maps as SVG markup. ExtentOf and FitScale settle which part of the plane is shown and
 * at what scale, a MapFrame turns plane coordinates into picture coordinates, and MapDrawing
 * appends the elements to one shared markup text. What is appended later covers what came before,
 * so the order of the drawing calls matters. Site numbers are placed beforehand by OverviewNumbers
 * and drawn later, matched to their dots by index.
 */
#include "sitehull/maps.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "sitehull/floattext.hpp"

namespace sitehull {
namespace {

// The overview's dots and numbers.
constexpr double kOverviewDot = 3;
// Used both to place the numbers and to draw them; the two must agree, or numbers would overlap
// where the placement saw room.
constexpr double kOverviewNumberSize = 10;
// A panel's strokes and fires.
constexpr double kPanelWeight = 1.2;
// A radius: Dots doubles it, so a fire is 5.2 wide.
constexpr double kPanelFire = 2.6;

// The vertices as the value of an SVG points attribute, "x,y" pairs parted by spaces, with the
// last space dropped. A template because shapes come both as Point and as WrittenPoint.
template <class P>
std::string Points(const MapFrame& map, std::span<const P> shape) {
  std::string points;
  for (const P& p : shape) points += Px(map.X(p)) + ',' + Px(map.Y(p)) + ' ';
  if (!points.empty()) points.pop_back();
  return points;
}

// Three or more vertices are closed into a polygon; fewer stay an open line. Dashes and gaps grow
// with the stroke: a weight of 1.2 gives dashes of 4.8 and gaps of 3.6.
template <class P>
void DashedOutline(SvgMarkup& svg, const MapFrame& map, std::span<const P> shape, const char* stroke, double weight) {
  if (shape.empty()) return;
  svg.text() += std::string(shape.size() >= 3 ? "<polygon" : "<polyline") + " points=\"" + Points(map, shape) +
                "\" fill=\"none\" stroke=\"" + stroke + "\" stroke-width=\"" + Px(weight) +
                "\" stroke-dasharray=\"" + Px(4 * weight) + ' ' + Px(3 * weight) + "\"/>\n";
}

}  // namespace

// The box around the sites, with a margin of 6 percent on each side. Each side is first raised to
// at least a tenth of the longer one, and to at least 0.1, so sites on one line or a single site
// still give a box with width and height. Sites spanning 100 by 0 get sides of 100 and 10, and
// with margins 112 by 11.2.
Extent ExtentOf(std::span<const Point> sites) {
  // Without sites any box will do, as long as its sides are not 0: FitScale divides by them.
  if (sites.empty()) return Extent{0, 0, 1, 1};
  double lo_x = sites[0].x, hi_x = lo_x, lo_y = sites[0].y, hi_y = lo_y;
  for (const Point& p : sites) {
    lo_x = std::min<double>(lo_x, p.x);
    hi_x = std::max<double>(hi_x, p.x);
    lo_y = std::min<double>(lo_y, p.y);
    hi_y = std::max<double>(hi_y, p.y);
  }
  double width = hi_x - lo_x, height = hi_y - lo_y;
  const double least = std::max({width, height, 1.0}) * 0.1;
  width = std::max(width, least);
  height = std::max(height, least);
  const double pad_x = width * 0.06, pad_y = height * 0.06;
  // The box is laid out from the middle, so a side that was raised grows equally both ways and the
  // sites stay centred.
  const double mid_x = (lo_x + hi_x) / 2, mid_y = (lo_y + hi_y) / 2;
  return Extent{mid_x - width / 2 - pad_x, mid_y - height / 2 - pad_y, width + 2 * pad_x, height + 2 * pad_y};
}

double FitScale(const Extent& extent, double box_width, double box_height) {
  return std::min(box_width / extent.width, box_height / extent.height);
}

// Keeps the order of the sites: dots[i] is site i + 1, which SiteNumbers relies on.
std::vector<MapDot> DotsOf(const MapFrame& map, std::span<const Point> sites) {
  std::vector<MapDot> dots;
  dots.reserve(sites.size());
  for (const Point& p : sites) dots.push_back(MapDot{map.X(p), map.Y(p)});
  return dots;
}

void MapDrawing::Frame(const MapFrame& map) {
  svg_.Rect(map.left, map.top, map.Width(), map.Height(), " fill=\"#fbfaf7\" stroke=\"#999\" stroke-width=\"0.8\"");
}

void MapDrawing::Dots(const MapFrame& map, std::span<const Point> points, double radius, const char* fill) {
  if (points.empty()) return;
  // One path of round dots: a stroke of no length with round caps each.
  std::string d;
  for (const Point& p : points) d += "M" + Px(map.X(p)) + ' ' + Px(map.Y(p)) + "h0";
  svg_.Path(d, " stroke=\"" + std::string(fill) + "\" stroke-width=\"" + Px(2 * radius) + "\" stroke-linecap=\"round\"");
}

// One vertex becomes a ring, two a strip and three or more a filled polygon; an empty shape draws
// nothing. The sizes follow the weight: at 1.2 the ring has a radius of 4.8 and the strip is 6
// wide.
void MapDrawing::Shape(const MapFrame& map, std::span<const Point> shape, double weight) {
  std::string& text = svg_.text();
  if (shape.empty()) return;
  if (shape.size() == 1) {
    text += "<circle cx=\"" + Px(map.X(shape[0])) + "\" cy=\"" + Px(map.Y(shape[0])) + "\" r=\"" + Px(4 * weight) +
            "\" fill=\"none\" stroke=\"" + kHullStroke + "\" stroke-width=\"" + Px(weight * 1.5) + "\"/>\n";
    return;
  }
  const std::string points = Points(map, shape);
  if (shape.size() == 2) {
    // The wide band goes first, so that the thin line drawn next lies on top of it.
    text += "<polyline points=\"" + points + "\" fill=\"none\" stroke=\"" + kHullFill + "\" stroke-width=\"" +
            Px(5 * weight) + "\" stroke-linecap=\"round\"/>\n";
    text += "<polyline points=\"" + points + "\" fill=\"none\" stroke=\"" + kHullStroke + "\" stroke-width=\"" +
            Px(weight) + "\"/>\n";
    return;
  }
  text += "<polygon points=\"" + points + "\" fill=\"" + kHullFill + "\" fill-opacity=\"0.45\" stroke=\"" +
          kHullStroke + "\" stroke-width=\"" + Px(weight) + "\" stroke-linejoin=\"round\"/>\n";
}

void MapDrawing::Outline(const MapFrame& map, std::span<const Point> shape, const char* stroke, double weight) {
  DashedOutline(svg_, map, shape, stroke, weight);
}

// Takes the points as written, where Outline takes stored ones, and has a fixed colour.
void MapDrawing::TrueHull(const MapFrame& map, std::span<const WrittenPoint> shape, double weight) {
  DashedOutline(svg_, map, shape, kTrueHull, weight);
}

namespace {

// The scale bar's place: a round length in the plane's unit, about a fifth
// of the map's width, at its lower left.
struct ScaleBarPlace {
  // The length is in the plane's unit; x, y and width are in the picture's, with x and y at the
  // left end of the bar's base.
  double length, x, y, width;
};

// Takes the largest of 1, 2 or 5 times a power of ten that does not exceed a fifth of the map's
// width. A width of 112 gives a target of 22.4 and a base of 10: 50 is too long, 20 fits. The
// width must be above 0 for the logarithm.
ScaleBarPlace PlaceScaleBar(const MapFrame& map) {
  const double target = map.extent.width / 5;
  const double base = std::pow(10.0, std::floor(std::log10(target)));
  const double length = 5 * base <= target ? 5 * base : 2 * base <= target ? 2 * base : base;
  return ScaleBarPlace{length, map.left + 12, map.top + map.Height() - 12, length * map.scale};
}

std::string ScaleBarText(const ScaleBarPlace& bar, std::string_view unit) {
  return FixedText(bar.length, 0) + ' ' + std::string(unit);
}

}  // namespace

// The room ScaleBar takes up, so that site numbers can keep clear of it. It repeats that method's
// measures, the text 8 above the base and 11 high, with 2 to spare at the sides and below; a
// change there is needed here too.
Box ScaleBarBox(const MapFrame& map, std::string_view unit) {
  const ScaleBarPlace bar = PlaceScaleBar(map);
  const double width = std::max(bar.width, TextWidth(ScaleBarText(bar, unit), 11));
  return Box{bar.x - 2, bar.y - 8 - 11, bar.x + width + 2, bar.y + 2};
}

void MapDrawing::ScaleBar(const MapFrame& map, std::string_view unit) {
  const ScaleBarPlace bar = PlaceScaleBar(map);
  // A base line with a tick of 5 upwards at each end, drawn in one stroke.
  svg_.Path("M" + Px(bar.x) + ',' + Px(bar.y - 5) + "V" + Px(bar.y) + "H" + Px(bar.x + bar.width) + "V" +
                Px(bar.y - 5),
            " fill=\"none\" stroke=\"#333\" stroke-width=\"1.5\"");
  svg_.Text(bar.x, bar.y - 8, 11, ScaleBarText(bar, unit));
}

// labels[i] must belong to dots[i]. The leader lines are gathered into one path and drawn before
// the numbers, so that no line crosses over a digit.
void MapDrawing::SiteNumbers(const std::vector<MapDot>& dots, const std::vector<SiteLabel>& labels, double size) {
  std::string leaders;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const SiteLabel& label = labels[i];
    if (!label.placed || !label.leader) continue;
    // From the dot to the nearest point of the number's box.
    const double x = std::clamp(dots[i].x, label.box.left, label.box.right);
    const double y = std::clamp(dots[i].y, label.box.top, label.box.bottom);
    leaders += "M" + Px(dots[i].x) + ' ' + Px(dots[i].y) + "L" + Px(x) + ' ' + Px(y);
  }
  if (!leaders.empty()) svg_.Path(leaders, " stroke=\"#8a8a8a\" stroke-width=\"0.6\"");
  std::string& text = svg_.text();
  text += "<g class=\"site-numbers\" font-size=\"" + Px(size) + "\" fill=\"#555\">\n";
  // The number comes from the position in the list, so a site left out does not shift the others:
  // when site 2 has no room, site 3 is still numbered 3.
  for (std::size_t i = 0; i < labels.size(); ++i) {
    if (!labels[i].placed) continue;
    text += "<text x=\"" + Px(labels[i].x) + "\" y=\"" + Px(labels[i].y) + "\">" + std::to_string(i + 1) + "</text>\n";
  }
  text += "</g>\n";
}

// Keeps the numbers within the map's bounds and hands over the scale bar's box as taken. The unit
// must be the one later given to Overview, since its text may widen that box.
std::vector<SiteLabel> OverviewNumbers(const MapFrame& map, const std::vector<MapDot>& dots, std::string_view unit) {
  return PlaceSiteNumbers(dots, kOverviewDot, kOverviewNumberSize, map.Bounds(), {ScaleBarBox(map, unit)});
}

std::size_t LeftOut(const std::vector<SiteLabel>& labels) {
  return static_cast<std::size_t>(
      std::count_if(labels.begin(), labels.end(), [](const SiteLabel& label) { return !label.placed; }));
}

// For 3 numbers missing among 40 sites the text begins "3 of 40 site numbers left out".
std::string LeftOutText(std::size_t left_out, std::size_t sites) {
  return std::to_string(left_out) + " of " + std::to_string(sites) +
         " site numbers left out where the sites crowd too closely";
}

// The filled shape goes first, since it would tint the dashed hull and the fires if drawn over
// them.
void MapDrawing::YearPanel(const MapFrame& map, std::span<const Point> shape, std::span<const WrittenPoint> true_hull,
                           std::span<const Point> flagged) {
  Shape(map, shape, kPanelWeight);
  TrueHull(map, true_hull, kPanelWeight);
  Dots(map, flagged, kPanelFire, kFlagged);
}

// The dots and labels must have been made for this same map and these sites. The frame is drawn
// first because its fill would hide everything under it.
void MapDrawing::Overview(const MapFrame& map, std::span<const Point> sites, std::span<const Point> total_hull,
                          const std::vector<MapDot>& dots, const std::vector<SiteLabel>& labels,
                          std::string_view unit) {
  Frame(map);
  Shape(map, total_hull, 1.5);
  Dots(map, sites, kOverviewDot, kFlagged);
  SiteNumbers(dots, labels, kOverviewNumberSize);
  ScaleBar(map, unit);
}

}  // namespace sitehull
