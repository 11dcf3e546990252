#pragma once
// The picture, in pages: on each, the sites numbered with the hull of all
// of them (the overview), then one small panel per year record in a grid
// (all sites faint, the year's fires, its hull, strip or single site, the
// true hull dashed where the legacy hull is not it, and its year, fires,
// area, share and rule). A page holds at most 100 panels,
// so that a renderer takes it at its default scale: with -o out.svg the
// pages are out.svg, out-2.svg, out-3.svg, ...; standard output (or any
// output that is not a file) takes the first page, and a note on standard
// error says how many more a file would hold. Every map keeps the plane's
// true aspect ratio, x to the right and y upward. With a year chosen, that
// year alone is drawn large.
//
// The writer holds one page of years at a time, however long the record.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sitehull/files.hpp"
#include "sitehull/maps.hpp"
#include "sitehull/sink.hpp"
#include "sitehull/yearrange.hpp"

namespace sitehull {

inline constexpr int kMostPanels = 100;  // on one page

// What the picture shows, from the command line.
struct SvgSettings {
  std::string title;                     // the site file's name, heading every page
  std::optional<std::string> only_year;  // the year field of the one record to draw
  std::optional<YearRange> years;        // --years, which the input's records are read in
  int columns = 5;                       // panels side by side, 1 to 100
};

// The name of page `page` (from 1) of the output `first`: out.svg,
// out-2.svg, ...; a name without an extension gets the number at its end.
std::string PageName(const std::string& first, std::size_t page);

class SvgWriter final : public YearSink {
 public:
  SvgWriter(Output& out, const Rules& rules, SvgSettings settings);
  void Sites(const SiteSet& sites) override;
  void Year(const YearView& year) override;
  // Draws the last page and puts every page in place but the first (whose
  // output the caller commits); throws SinkError when the chosen year, or
  // any record of the chosen range, was not found.
  void End() override;

  // What a panel shows of one year.
  struct Panel {
    std::string year;
    std::int64_t fires;
    SINGLE area;
    std::optional<SINGLE> share;
    core::YearRule rule;
    std::vector<Point> shape;
    std::vector<Point> flagged;
    // The true hull, where the legacy one traces another outline; empty
    // where they agree.
    std::vector<WrittenPoint> true_hull;
  };

 private:
  void DrawLarge();
  // Draws the panels waiting as the next page; `more` when another follows.
  void DrawPage(bool more);

  Output& out_;
  const Rules& rules_;
  SvgSettings settings_;
  std::size_t per_page_;
  std::vector<Point> sites_;
  std::vector<Point> total_hull_;
  SINGLE total_area_ = 0;
  std::vector<Panel> panels_;  // the page being filled
  std::size_t records_ = 0;    // drawn or counted, in the range
  std::size_t pages_ = 0;      // drawn
  std::size_t first_record_ = 0;  // of the page being filled, from 1
  std::vector<std::unique_ptr<Output>> later_pages_;
  // The overview's site numbers, placed once for the frame they were
  // placed on.
  double labels_scale_ = 0;
  std::vector<MapDot> dots_;
  std::vector<SiteLabel> labels_;
};

// The svg command's writer: --year, --years and --columns.
std::unique_ptr<YearSink> MakeSvgWriter(const SinkContext& context);

}  // namespace sitehull
