#include "sitehull/svg.hpp"

#include <algorithm>
#include <cmath>

#include "sitehull/files.hpp"
#include "sitehull/floattext.hpp"
#include "sitehull/text.hpp"

namespace sitehull {
namespace {

// Colours and sizes, in pixels.
constexpr const char* kHullFill = "#f4a259";
constexpr const char* kHullStroke = "#bc4b18";
constexpr const char* kFlagged = "#9c2a0e";
constexpr const char* kFaint = "#b8b8b8";
constexpr double kMargin = 24;
constexpr double kGap = 16;
constexpr double kLabelHeight = 36;
constexpr double kPanelBox = 200;      // a panel's map fits in this square
constexpr double kOverviewHeight = 460;
constexpr double kLargeBox = 860;      // one year alone
constexpr int kMostColumns = 5;

// The sites' extent in the plane, with a margin; never empty, so sites on
// one line or in one place still get a map of some size.
struct Extent {
  double min_x, min_y, width, height;
};

Extent ExtentOf(const std::vector<Point>& sites) {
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
  const double mid_x = (lo_x + hi_x) / 2, mid_y = (lo_y + hi_y) / 2;
  return Extent{mid_x - width / 2 - pad_x, mid_y - height / 2 - pad_y, width + 2 * pad_x,
                height + 2 * pad_y};
}

// A map of the extent at one scale for both axes, placed at (left, top).
struct MapFrame {
  Extent extent;
  double scale, left, top;

  double Width() const { return extent.width * scale; }
  double Height() const { return extent.height * scale; }
  double X(const Point& p) const { return left + (p.x - extent.min_x) * scale; }
  double Y(const Point& p) const { return top + (extent.min_y + extent.height - p.y) * scale; }
};

double FitScale(const Extent& extent, double box_width, double box_height) {
  return std::min(box_width / extent.width, box_height / extent.height);
}

std::string Px(double value) { return FixedText(value, 1); }

class Drawing {
 public:
  explicit Drawing(std::string& text) : text_(text) {}

  void Begin(double width, double height) {
    text_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
             Px(width) + "\" height=\"" + Px(height) + "\" viewBox=\"0 0 " + Px(width) + ' ' + Px(height) +
             "\" font-family=\"DejaVu Sans, Arial, sans-serif\">\n<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  }
  void End() { text_ += "</svg>\n"; }

  void Text(double x, double y, double size, const std::string& content, const char* extra = "") {
    text_ += "<text x=\"" + Px(x) + "\" y=\"" + Px(y) + "\" font-size=\"" + Px(size) + '"' + extra + '>' +
             XmlText(content) + "</text>\n";
  }
  void Frame(const MapFrame& map) {
    text_ += "<rect x=\"" + Px(map.left) + "\" y=\"" + Px(map.top) + "\" width=\"" + Px(map.Width()) +
             "\" height=\"" + Px(map.Height()) + "\" fill=\"#fbfaf7\" stroke=\"#999\" stroke-width=\"0.8\"/>\n";
  }
  void Dots(const MapFrame& map, const std::vector<Point>& points, double radius, const char* fill) {
    text_ += "<g fill=\"" + std::string(fill) + "\">";
    for (const Point& p : points) {
      text_ += "<circle cx=\"" + Px(map.X(p)) + "\" cy=\"" + Px(map.Y(p)) + "\" r=\"" + Px(radius) + "\"/>";
    }
    text_ += "</g>\n";
  }
  void SiteNumbers(const MapFrame& map, const std::vector<Point>& sites, double size) {
    text_ += "<g font-size=\"" + Px(size) + "\" fill=\"#555\">";
    for (std::size_t i = 0; i < sites.size(); ++i) {
      text_ += "<text x=\"" + Px(map.X(sites[i]) + 3) + "\" y=\"" + Px(map.Y(sites[i]) - 3) + "\">" +
               std::to_string(i + 1) + "</text>";
    }
    text_ += "</g>\n";
  }
  // The hull of all sites behind one year: a dashed outline.
  void Outline(const MapFrame& map, const std::vector<Point>& shape) {
    std::string points;
    for (const Point& p : shape) points += Px(map.X(p)) + ',' + Px(map.Y(p)) + ' ';
    text_ += "<polygon points=\"" + points + "\" fill=\"none\" stroke=\"#888\" stroke-width=\"1\" stroke-dasharray=\"5 4\"/>\n";
  }
  // A bar of a round length in the plane's unit at the map's lower left.
  void ScaleBar(const MapFrame& map, std::string_view unit) {
    const double target = map.extent.width / 5;
    const double base = std::pow(10.0, std::floor(std::log10(target)));
    const double length = 5 * base <= target ? 5 * base : 2 * base <= target ? 2 * base : base;
    const double x = map.left + 12, y = map.top + map.Height() - 12, w = length * map.scale;
    text_ += "<path d=\"M" + Px(x) + ',' + Px(y - 5) + "V" + Px(y) + "H" + Px(x + w) + "V" + Px(y - 5) +
             "\" fill=\"none\" stroke=\"#333\" stroke-width=\"1.5\"/>\n";
    Text(x, y - 8, 11, FixedText(length, 0) + ' ' + std::string(unit));
  }
  // A hull as a filled polygon, a strip as a thick line, a single site as a
  // ring.
  void Shape(const MapFrame& map, const std::vector<Point>& shape, double weight) {
    if (shape.empty()) return;
    if (shape.size() == 1) {
      text_ += "<circle cx=\"" + Px(map.X(shape[0])) + "\" cy=\"" + Px(map.Y(shape[0])) + "\" r=\"" +
               Px(4 * weight) + "\" fill=\"none\" stroke=\"" + kHullStroke + "\" stroke-width=\"" + Px(weight * 1.5) + "\"/>\n";
      return;
    }
    std::string points;
    for (const Point& p : shape) points += Px(map.X(p)) + ',' + Px(map.Y(p)) + ' ';
    points.pop_back();
    if (shape.size() == 2) {
      text_ += "<polyline points=\"" + points + "\" fill=\"none\" stroke=\"" + kHullFill + "\" stroke-width=\"" +
               Px(5 * weight) + "\" stroke-linecap=\"round\"/>\n";
      text_ += "<polyline points=\"" + points + "\" fill=\"none\" stroke=\"" + kHullStroke + "\" stroke-width=\"" +
               Px(weight) + "\"/>\n";
      return;
    }
    text_ += "<polygon points=\"" + points + "\" fill=\"" + kHullFill + "\" fill-opacity=\"0.45\" stroke=\"" +
             kHullStroke + "\" stroke-width=\"" + Px(weight) + "\" stroke-linejoin=\"round\"/>\n";
  }

 private:
  std::string& text_;
};

std::string AreaText(SINGLE area, const Rules& rules) {
  return FixedText(area, 2) + ' ' + std::string(rules.area_symbol);
}

// The share as people read it, in percent whatever the rules keep.
std::string ShareText(SINGLE share, const Rules& rules) {
  return FixedText(rules.Percent(share), 1) + "% of the total";
}

std::string FiresText(std::int64_t fires) { return std::to_string(fires) + (fires == 1 ? " fire" : " fires"); }

std::string RuleText(core::YearRule rule) {
  switch (rule) {
    case core::YearRule::kNone: return "no fires";
    case core::YearRule::kSingle: return "one site";
    case core::YearRule::kStrip: return "strip";
    case core::YearRule::kHull: return "hull";
    case core::YearRule::kHullMinimum: return "hull, raised to the minimum";
  }
  return "";
}

}  // namespace

void SvgWriter::Sites(const SiteSet& sites) {
  sites_.assign(sites.sites.begin(), sites.sites.end());
  total_hull_.assign(sites.total_hull.begin(), sites.total_hull.end());
  total_area_ = sites.total_area;
}

void SvgWriter::Year(const YearView& year) {
  if (only_year_ && (!panels_.empty() || year.year != *only_year_)) return;
  panels_.push_back(Panel{std::string(year.year), year.fires, year.area, year.share, year.rule,
                          std::vector<Point>(year.shape.begin(), year.shape.end()),
                          std::vector<Point>(year.flagged.begin(), year.flagged.end())});
}

void SvgWriter::End() {
  if (only_year_ && panels_.empty()) throw SinkError{"no year record has the year " + *only_year_};
  const Extent extent = ExtentOf(sites_);
  std::string& text = out_.text();
  Drawing draw(text);
  const std::string heading = title_ + ": " + std::to_string(sites_.size()) + " sites, total area " +
                              AreaText(total_area_, rules_) + " (" + std::string(rules_.name) +
                              " rules, " + std::string(rules_.coordinate_unit) + ")";

  if (only_year_) {
    const Panel& panel = panels_.front();
    const double scale = FitScale(extent, kLargeBox, kLargeBox * 0.8);
    const MapFrame map{extent, scale, kMargin, kMargin + 56};
    draw.Begin(map.Width() + 2 * kMargin, map.Height() + 56 + 2 * kMargin);
    draw.Text(kMargin, kMargin + 18, 20, panel.year + ": " + FiresText(panel.fires) + ", " +
                                             AreaText(panel.area, rules_) + ", " + ShareText(panel.share, rules_),
              " font-weight=\"bold\"");
    draw.Text(kMargin, kMargin + 40, 13, RuleText(panel.rule) + "; " + heading);
    draw.Frame(map);
    draw.Outline(map, total_hull_);
    draw.Dots(map, sites_, 2.5, kFaint);
    draw.Shape(map, panel.shape, 2);
    draw.Dots(map, panel.flagged, 4.5, kFlagged);
    draw.SiteNumbers(map, sites_, 11);
    draw.ScaleBar(map, rules_.coordinate_unit);
    draw.End();
    out_.Spill();
    return;
  }

  const double panel_scale = FitScale(extent, kPanelBox, kPanelBox);
  const double cell_width = extent.width * panel_scale, cell_height = extent.height * panel_scale + kLabelHeight;
  const int columns = std::clamp(static_cast<int>(panels_.size()), 1, kMostColumns);
  const int rows = static_cast<int>((panels_.size() + columns - 1) / columns);
  const double grid_width = columns * cell_width + (columns - 1) * kGap;
  const double overview_width = std::max(grid_width, 480.0);
  const double overview_scale = FitScale(extent, overview_width, kOverviewHeight);
  const MapFrame overview{extent, overview_scale, kMargin, kMargin + 34};
  const double grid_top = overview.top + overview.Height() + 40;
  const double width = std::max(overview.Width(), grid_width) + 2 * kMargin;
  const double height = grid_top + rows * (cell_height + kGap) + kMargin;

  draw.Begin(width, height);
  draw.Text(kMargin, kMargin + 16, 18, heading, " font-weight=\"bold\"");
  draw.Frame(overview);
  draw.Shape(overview, total_hull_, 1.5);
  draw.Dots(overview, sites_, 3, kFlagged);
  draw.SiteNumbers(overview, sites_, 10);
  draw.ScaleBar(overview, rules_.coordinate_unit);
  if (!panels_.empty()) {
    draw.Text(kMargin, grid_top - 12, 15, "Every year: its fires (dark), its hull or strip, all sites faint",
              " font-weight=\"bold\"");
  }
  for (std::size_t i = 0; i < panels_.size(); ++i) {
    const Panel& panel = panels_[i];
    const double left = kMargin + static_cast<double>(i % columns) * (cell_width + kGap);
    const double top = grid_top + static_cast<double>(i / columns) * (cell_height + kGap);
    const MapFrame map{extent, panel_scale, left, top};
    draw.Frame(map);
    draw.Dots(map, sites_, 1.6, kFaint);
    draw.Shape(map, panel.shape, 1.2);
    draw.Dots(map, panel.flagged, 2.6, kFlagged);
    draw.Text(left, top + map.Height() + 15, 13, panel.year + "  " + FiresText(panel.fires),
              " font-weight=\"bold\"");
    draw.Text(left, top + map.Height() + 30, 11, AreaText(panel.area, rules_) + ", " + RuleText(panel.rule));
    out_.Spill();
  }
  draw.End();
}

std::unique_ptr<YearSink> MakeSvgWriter(const SinkContext& context) {
  return std::make_unique<SvgWriter>(context.out, context.rules, context.title, context.options.Find("--year"));
}

}  // namespace sitehull
