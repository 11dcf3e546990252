#pragma once
// The picture: the sites and the hull of all of them on top, then one small
// panel per year record in a grid (all sites faint, the year's flagged sites,
// its hull, strip or single site, and a label with the year, its fires and
// its area). Every map keeps the plane's true aspect ratio, x to the right
// and y upward. With a year chosen, that year alone is drawn large.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sitehull/sink.hpp"

namespace sitehull {

class SvgWriter final : public YearSink {
 public:
  // `title` heads the picture (the site file's name); `only_year`, when
  // given, is the year field of the one record to draw (the first that has
  // it).
  SvgWriter(Output& out, const Rules& rules, std::string title, std::optional<std::string> only_year)
      : out_(out), rules_(rules), title_(std::move(title)), only_year_(std::move(only_year)) {}
  void Sites(const SiteSet& sites) override;
  void Year(const YearView& year) override;
  // Draws the picture; throws SinkError when the chosen year was not found.
  void End() override;

  // What a panel shows of one year.
  struct Panel {
    std::string year;
    std::int64_t fires;
    SINGLE area;
    SINGLE share;
    core::YearRule rule;
    std::vector<Point> shape;
    std::vector<Point> flagged;
  };

 private:
  Output& out_;
  const Rules& rules_;
  std::string title_;
  std::optional<std::string> only_year_;
  std::vector<Point> sites_;
  std::vector<Point> total_hull_;
  SINGLE total_area_ = 0;
  std::vector<Panel> panels_;
};

// The svg command's writer; its option --year chooses the one year to draw.
std::unique_ptr<YearSink> MakeSvgWriter(const SinkContext& context);

}  // namespace sitehull
