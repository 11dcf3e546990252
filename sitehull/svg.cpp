/*
 * Draws the sites and the year records as SVG: one chosen year large, or pages with an overview
 * map above a grid of year panels. Sites must come first, because the drawings use the sites and
 * total hull it stores. Year collects panels and draws a full page only when a further record
 * arrives, so DrawPage can be told that more follow; End draws what remains. Page 1 goes to the
 * given output, later pages to outputs of their own, which End commits after the last page is
 * drawn.
 */
#include "sitehull/svg.hpp"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "sitehull/floattext.hpp"
#include "sitehull/picture_text.hpp"
#include "sitehull/svgmarkup.hpp"

namespace sitehull {
namespace {

// Sizes, in pixels.
constexpr double kMargin = 24;
constexpr double kGap = 16;
// Holds the three text lines under a panel's map, whose baselines lie 15, 30 and 44 below it.
constexpr double kLabelHeight = 50;
constexpr double kPanelBox = 200;  // a panel's map fits in this square
constexpr double kOverviewHeight = 460;
constexpr double kLargeBox = 860;  // one year alone

// "sites.dat: 42 sites, total area 163.57 acres (patchsum rules, feet)":
// the heading of every page, and of the one year drawn large.
std::string SitesText(const std::string& title, std::size_t sites, SINGLE total_area, const Rules& rules) {
  return title + ": " + std::to_string(sites) + " sites, total area " + AreaText(total_area, rules) + " (" +
         std::string(rules.name) + " rules, " + std::string(rules.coordinate_unit) + ")";
}

}  // namespace

// Page 2 of "out/map.svg" is "out/map-2.svg". For "a.b/map" the last dot lies before the base, and
// for ".map" on it, so the number goes at the end: "a.b/map-2", ".map-2".
std::string PageName(const std::string& first, std::size_t page) {
  if (page <= 1) return first;
  const std::size_t slash = first.rfind('/');
  const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
  std::size_t dot = first.rfind('.');
  // Only a dot inside the last component that does not begin it starts an
  // extension.
  if (dot == std::string::npos || dot <= base) dot = first.size();
  return first.substr(0, dot) + "-" + std::to_string(page) + first.substr(dot);
}

// A page holds as many whole rows as fit in kMostPanels, and at least one: a limit of 100 with 7
// columns would give 14 rows, 98 panels. The column count must be above zero, as it divides, and
// is read from settings_ since the parameter has been moved from.
SvgWriter::SvgWriter(Output& out, const Rules& rules, SvgSettings settings)
    : out_(out),
      rules_(rules),
      settings_(std::move(settings)),
      per_page_(static_cast<std::size_t>(settings_.columns) *
                static_cast<std::size_t>(std::max(1, kMostPanels / settings_.columns))) {}

void SvgWriter::Sites(const SiteSet& sites) {
  sites_.assign(sites.sites.begin(), sites.sites.end());
  total_hull_.assign(sites.total_hull.begin(), sites.total_hull.end());
  total_area_ = sites.total_area;
}

void SvgWriter::Year(const YearView& year) {
  // The first record of the wanted year is kept; later ones with the same year are passed over.
  if (settings_.only_year && (!panels_.empty() || year.year != *settings_.only_year)) return;
  ++records_;
  if (panels_.size() == per_page_) DrawPage(true);
  // An output that is not a file takes the first page alone: the rest is
  // only counted.
  if (pages_ > 0 && !out_.IsFile()) return;
  if (panels_.empty()) first_record_ = records_;
  // The last field stays empty unless the two hulls differ, and the drawing code takes an empty
  // one as no dashed hull to mention.
  panels_.push_back(Panel{std::string(year.year), year.fires, year.area, year.share, year.rule,
                          std::vector<Point>(year.shape.begin(), year.shape.end()),
                          std::vector<Point>(year.flagged.begin(), year.flagged.end()),
                          year.legacy_hull_differs
                              ? std::vector<WrittenPoint>(year.exact_shape.begin(), year.exact_shape.end())
                              : std::vector<WrittenPoint>()});
}

void SvgWriter::End() {
  if (settings_.only_year) {
    if (panels_.empty()) throw SinkError{"no year record has the year " + *settings_.only_year};
    DrawLarge();
    return;
  }
  if (settings_.years && records_ == 0) throw SinkError{"no year record in " + settings_.years->Text()};
  // Without any record page 1 is still drawn, with the overview alone. For a file, the last page's
  // panels are still waiting here.
  if (pages_ == 0 || out_.IsFile()) DrawPage(false);
  for (const auto& page : later_pages_) page->Commit();
  // Rounds up: 25 records at 12 a page make (25 + 11) / 12 = 3 pages.
  const std::size_t pages = (records_ + per_page_ - 1) / per_page_;
  if (pages > pages_) {
    std::cerr << "sitehull: the picture has " << pages << " pages of " << per_page_
              << " year records; this output holds the first, and -o FILE.svg writes every page\n";
  }
}

void SvgWriter::DrawLarge() {
  const Panel& panel = panels_.front();
  const Extent extent = ExtentOf(sites_);
  const MapFrame map{extent, FitScale(extent, kLargeBox, kLargeBox * 0.8), kMargin, kMargin + 56};
  SvgMarkup svg(out_.text());
  MapDrawing draw(svg);
  svg.Begin(map.Width() + 2 * kMargin, map.Height() + 56 + 2 * kMargin, SvgKind::kDocument);
  svg.Text(kMargin, kMargin + 18, 20,
           panel.year + ": " + FiresText(panel.fires) + ", " + AreaText(panel.area, rules_) + ", " +
               PercentText(panel.share, rules_) + " of the total",
           " font-weight=\"bold\"");
  svg.Text(kMargin, kMargin + 40, 13,
           RuleText(panel.rule) + (panel.true_hull.empty() ? "" : " (the true hull dashed)") + "; " +
               SitesText(settings_.title, sites_.size(), total_area_, rules_));
  // Later shapes paint over earlier ones in SVG, so the faint dots come before the year's shape
  // and flagged dots.
  draw.Frame(map);
  draw.Outline(map, total_hull_, "#888", 1);
  draw.Dots(map, sites_, 2.5, kFaint);
  draw.Shape(map, panel.shape, 2);
  draw.TrueHull(map, panel.true_hull, 2);
  draw.Dots(map, panel.flagged, 4.5, kFlagged);
  const std::vector<MapDot> dots = DotsOf(map, sites_);
  // Numbers keep clear of every dot at the flagged radius, 4.5, and of the place where the scale
  // bar is drawn next.
  draw.SiteNumbers(dots, PlaceSiteNumbers(dots, 4.5, 11, map.Bounds(), {ScaleBarBox(map, rules_.coordinate_unit)}), 11);
  draw.ScaleBar(map, rules_.coordinate_unit);
  svg.End();
}

void SvgWriter::DrawPage(bool more) {
  ++pages_;
  Output* page = &out_;
  if (pages_ > 1) {
    later_pages_.push_back(std::make_unique<Output>(PageName(out_.name(), pages_), out_));
    page = later_pages_.back().get();
  }
  const Extent extent = ExtentOf(sites_);
  const double panel_scale = FitScale(extent, kPanelBox, kPanelBox);
  const double cell_width = extent.width * panel_scale, cell_height = extent.height * panel_scale + kLabelHeight;
  // A record shorter than a row gets no empty columns.
  const std::size_t columns = std::clamp<std::size_t>(
      pages_ == 1 && !more ? panels_.size() : per_page_, 1, static_cast<std::size_t>(settings_.columns));
  // Rounds up: 10 panels in 4 columns need 3 rows; no panels give 0 rows.
  const std::size_t rows = (panels_.size() + columns - 1) / columns;
  const double grid_width = static_cast<double>(columns) * cell_width + static_cast<double>(columns - 1) * kGap;
  const double overview_scale = FitScale(extent, std::max(grid_width, 480.0), kOverviewHeight);
  const bool paged = more || pages_ > 1;
  const double overview_top = kMargin + (paged ? 54 : 34);
  const MapFrame overview{extent, overview_scale, kMargin, overview_top};
  // With several pages the columns, and so the grid width and scale, are the same on each, as is
  // the top of the overview, so dots and label places are worked out once and reused.
  if (overview_scale != labels_scale_) {
    labels_scale_ = overview_scale;
    dots_ = DotsOf(overview, sites_);
    labels_ = OverviewNumbers(overview, dots_, rules_.coordinate_unit);
  }
  const std::size_t left_out = LeftOut(labels_);
  // The extra 18 make room for the note on left-out numbers, 16 below the map.
  const double grid_top = overview.top + overview.Height() + (left_out > 0 ? 58 : 40);
  const double width = std::max(overview.Width(), grid_width) + 2 * kMargin;
  const double height = grid_top + static_cast<double>(rows) * (cell_height + kGap) + kMargin;

  SvgMarkup svg(page->text());
  MapDrawing draw(svg);
  svg.Begin(width, height, SvgKind::kDocument);
  svg.Text(kMargin, kMargin + 16, 18, SitesText(settings_.title, sites_.size(), total_area_, rules_),
           " font-weight=\"bold\"");
  if (paged && !panels_.empty()) {
    svg.Text(kMargin, kMargin + 38, 13,
             "page " + std::to_string(pages_) + ": year records " + std::to_string(first_record_) + " to " +
                 std::to_string(first_record_ + panels_.size() - 1) + " (" + panels_.front().year + " to " +
                 panels_.back().year + ")");
  }
  draw.Overview(overview, sites_, total_hull_, dots_, labels_, rules_.coordinate_unit);
  if (left_out > 0) {
    svg.Text(kMargin, overview.top + overview.Height() + 16, 11, LeftOutText(left_out, sites_.size()),
             " fill=\"#555\"");
  }
  if (!panels_.empty()) {
    svg.Text(kMargin, grid_top - 12, 15, "Every year: its fires (dark), its hull or strip, all sites faint",
             " font-weight=\"bold\"");
  }
  // The frame and faint sites every panel shares, drawn once.
  if (!panels_.empty()) {
    // Drawn at 0, 0 so that each panel's use element can shift it by its own left and top; the
    // scale must equal the panels'.
    const MapFrame origin{extent, panel_scale, 0, 0};
    svg.Raw("<defs><g id=\"all-sites\">");
    draw.Frame(origin);
    draw.Dots(origin, sites_, 1.6, kFaint);
    svg.Raw("</g></defs>\n");
  }
  for (std::size_t i = 0; i < panels_.size(); ++i) {
    const Panel& panel = panels_[i];
    // Panels fill row by row: with 4 columns, panel 5 goes to column 1 of row 1, both from 0.
    const double left = kMargin + static_cast<double>(i % columns) * (cell_width + kGap);
    const double top = grid_top + static_cast<double>(i / columns) * (cell_height + kGap);
    const MapFrame map{extent, panel_scale, left, top};
    svg.Raw("<use href=\"#all-sites\" x=\"" + Px(left) + "\" y=\"" + Px(top) + "\"/>\n");
    draw.YearPanel(map, panel.shape, panel.true_hull, panel.flagged);
    svg.Text(left, top + map.Height() + 15, 13, panel.year + "  " + FiresText(panel.fires), " font-weight=\"bold\"");
    svg.Text(left, top + map.Height() + 30, 11, AreaText(panel.area, rules_) + ", " + PercentText(panel.share, rules_));
    svg.Text(left, top + map.Height() + 44, 11,
             RuleText(panel.rule) + (panel.true_hull.empty() ? "" : "; the true hull dashed"), " fill=\"#555\"");
    page->Spill();
  }
  svg.End();
  // Year relies on the empty list to start the next page and note its first record.
  panels_.clear();
  // A later page is complete: its file is closed now, and put in place
  // with the others at the end.
  if (page != &out_) page->Finish();
}

std::unique_ptr<YearSink> MakeSvgWriter(const SinkContext& context) {
  SvgSettings settings;
  settings.title = context.title;
  settings.only_year = context.options.Find("--year");
  settings.years = YearsOption(context.options);
  if (const auto columns = context.options.Find("--columns")) settings.columns = std::stoi(*columns);
  return std::make_unique<SvgWriter>(context.out, context.rules, std::move(settings));
}

}  // namespace sitehull
