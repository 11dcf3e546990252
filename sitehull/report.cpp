/*
 * Gathers the evaluated years and writes them as one HTML page at the end. Sites must come first,
 * because it fixes the frame in which every year's map is drawn. Each Year then adds to the totals
 * and the chart, and puts a table row and a small map into two spools. Nothing reaches the output
 * before End, since the summary at the top needs totals known only after the last year. End closes
 * the open group, writes the head, summary, chart and overview map, and copies the spools into
 * their places.
 */
#include "sitehull/report.hpp"

#include <algorithm>

#include "sitehull/files.hpp"
#include "sitehull/floattext.hpp"
#include "sitehull/picture_text.hpp"
#include "sitehull/text.hpp"
#include "sitehull/ticks.hpp"
#include "sitehull/year_columns.hpp"

#ifndef SITEHULL_VERSION
// The fallback has to be a string literal too, because WriteHead joins it to the literals beside
// it at compile time.
#define SITEHULL_VERSION ""
#endif

namespace sitehull {
namespace {

constexpr double kPanelBox = 160;       // a year's map fits in this square
constexpr std::size_t kMostInGroup = 100;  // maps in one group
constexpr std::size_t kYearTextBytes = 60;  // of a year named in the summary

// The page's style: for the screen, and for paper.
constexpr const char* kStyle = R"css(
:root { color-scheme: light; }
body { font-family: "DejaVu Sans", Arial, sans-serif; color: #222; background: #fff;
  max-width: 1420px; margin: 1.5em auto; padding: 0 1em; line-height: 1.4; }
h1 { font-size: 1.5em; margin-bottom: .4em; }
h2 { font-size: 1.2em; margin-top: 1.8em; border-bottom: 1px solid #ddd; padding-bottom: .2em; }
dl.summary { display: grid; grid-template-columns: max-content auto; gap: .15em 1.2em; margin: 0; }
dl.summary dt { font-weight: bold; }
dl.summary dd { margin: 0; }
svg { max-width: 100%; height: auto; }
svg.defs { position: absolute; width: 0; height: 0; overflow: hidden; }
.note, .hint { color: #555; font-size: .9em; }
.hint { display: none; }
.scripted .hint { display: block; }
.table-box { max-height: 75vh; overflow: auto; border: 1px solid #ccc; }
table { border-collapse: collapse; font-size: .9em; }
th, td { padding: .15em .7em; border-bottom: 1px solid #eee; white-space: pre; text-align: left; }
thead th { position: sticky; top: 0; background: #f3f1ec; border-bottom: 1px solid #ccc; }
.scripted thead th { cursor: pointer; }
th[aria-sort=ascending]::after { content: " \25B2"; }
th[aria-sort=descending]::after { content: " \25BC"; }
details.decade { margin: .4em 0; border: 1px solid #ddd; border-radius: 4px; }
details.decade > summary { cursor: pointer; padding: .35em .7em; background: #f7f5f0; font-weight: bold; }
details.decade > summary span { font-weight: normal; color: #555; }
.panels { display: flex; flex-wrap: wrap; gap: 14px; padding: 10px; }
figure { margin: 0; font-size: .8em; }
figcaption { max-width: 180px; }
@media print {
  body { max-width: none; margin: 0; padding: 0; font-size: 9pt; }
  h2 { break-after: avoid; }
  #chart, #map { break-inside: avoid; }
  .table-box { max-height: none; overflow: visible; border: none; }
  thead { display: table-header-group; }
  thead th { position: static; }
  tr, figure { break-inside: avoid; }
  .hint { display: none !important; }
  details.decade { border: none; }
  details.decade:not([open]) { display: none; }
}
)css";

// Sorts the table by the column whose heading is clicked (again: the other
// way), numbers by their value before texts; ties keep the file's order.
constexpr const char* kScript = R"js(
(function () {
  var table = document.getElementById("years");
  var heads = table.tHead.rows[0].cells;
  var body = table.tBodies[0];
  Array.prototype.forEach.call(body.rows, function (row, at) { row.order = at; });
  function key(row, column) {
    var text = row.cells[column].textContent, number = Number(text);
    return text !== "" && !isNaN(number) ? number : text;
  }
  function compare(a, b) {
    if (typeof a !== typeof b) return typeof a === "number" ? -1 : 1;
    return a < b ? -1 : a > b ? 1 : 0;
  }
  Array.prototype.forEach.call(heads, function (head, column) {
    head.tabIndex = 0;
    function sort() {
      var up = head.getAttribute("aria-sort") !== "ascending";
      var rows = Array.prototype.map.call(body.rows, function (row) { return [key(row, column), row]; });
      rows.sort(function (a, b) { return (up ? 1 : -1) * compare(a[0], b[0]) || a[1].order - b[1].order; });
      Array.prototype.forEach.call(heads, function (other) { other.removeAttribute("aria-sort"); });
      head.setAttribute("aria-sort", up ? "ascending" : "descending");
      var sorted = document.createDocumentFragment();
      rows.forEach(function (entry) { sorted.appendChild(entry[1]); });
      body.appendChild(sorted);
    }
    head.addEventListener("click", sort);
    head.addEventListener("keydown", function (event) {
      if (event.key === "Enter" || event.key === " ") { event.preventDefault(); sort(); }
    });
  });
  document.documentElement.className = "scripted";
  document.documentElement.setAttribute("data-ready", "1");
})();
)js";

std::string RecordsText(std::size_t records) {
  return GroupedText(static_cast<double>(records), 0) + (records == 1 ? " year record" : " year records");
}

// The first bytes of a year field, for the summary and the group headings.
std::string Shortened(std::string_view year) {
  // A year of exactly 60 bytes stays whole; a longer one is cut, and the ellipsis comes on top of
  // what is left.
  if (year.size() <= kYearTextBytes) return std::string(year);
  return std::string(year.substr(0, Utf8Cut(year, kYearTextBytes))) + "\u2026";
}

// A table cell's text: the value as the CSV gives it, without the quotes
// that CSV puts around some texts.
struct CellText : NonTextValue {
  using NonTextValue::operator();
  // Declaring this overload would hide the inherited ones, so the using declaration brings them
  // back for the values that are not text. The field comes from the input and must be escaped.
  void operator()(std::string_view field) const { AppendXmlText(text, field); }
};

}  // namespace

// The chart gets title_, not title, which has been moved from by then. This works because title_
// is declared before chart_ and so is initialised first.
ReportWriter::ReportWriter(Output& out, const Rules& rules, std::string title, std::optional<YearRange> years)
    : out_(out), rules_(rules), title_(std::move(title)), years_(years), chart_(rules, title_) {}

void ReportWriter::Sites(const SiteSet& sites) {
  // Copies, because End draws the overview and the shared dots long after this call, when the
  // spans may no longer be valid.
  sites_.assign(sites.sites.begin(), sites.sites.end());
  total_hull_.assign(sites.total_hull.begin(), sites.total_hull.end());
  total_area_ = sites.total_area;
  const Extent extent = ExtentOf(sites_);
  // One frame serves every year, so all the small maps have the same scale and can be compared. It
  // has no margin.
  panel_map_ = MapFrame{extent, FitScale(extent, kPanelBox, kPanelBox), 0, 0};
}

void ReportWriter::Year(const YearView& year) {
  ++records_;
  area_sum_ += year.area;
  fires_sum_ += year.fires;
  // The flag adds 0 or 1, which makes this the number of years whose legacy hull is not the true
  // one.
  hulls_differ_ += year.legacy_hull_differs;
  // The year as the summary, the group headings and the caption name it.
  const std::string shown = Shortened(year.year);
  // First and last mean the order of arrival, not the smallest and largest year. They are strings
  // of their own because the view ends with the call.
  if (records_ == 1) first_year_ = shown;
  last_year_ = shown;
  chart_.Add(year);
  AddRow(year);
  AddPanel(year, shown);
}

void ReportWriter::AddRow(const YearView& year) {
  // The row goes to its spool at once, so the table takes the years in the order they come.
  std::string& text = rows_.text();
  text += "<tr>";
  for (const YearValue& value : YearValues(year)) {
    text += "<td>";
    std::visit(CellText{{text, ""}}, value);
    text += "</td>";
  }
  text += "</tr>\n";
  rows_.Spill();
}

void ReportWriter::AddPanel(const YearView& year, const std::string& shown) {
  // 1987 gives decade 198. A year without a leading number takes the decade of the group before it
  // and so stays with its neighbours. Before any numbered year there is no decade.
  const auto number = LeadingNumber(year.year);
  const std::optional<std::int64_t> decade = number ? std::optional(*number / 10) : group_decade_;
  // A group ends when the decade changes or when it is full: 250 records of one decade make groups
  // of 100, 100 and 50. Only neighbours are compared, so 1989, 1990, 1985 makes three groups. The
  // first record has no group to close.
  if (group_count_ > 0 && (decade != group_decade_ || group_count_ == kMostInGroup)) CloseGroup();
  if (group_count_ == 0) group_first_ = shown;
  // Set only after CloseGroup, which still needs the old decade for its heading.
  group_decade_ = decade;
  group_last_ = shown;
  ++group_count_;

  SvgMarkup svg(group_);
  MapDrawing draw(svg);
  const double width = panel_map_.Width(), height = panel_map_.Height();
  // The faint sites are not drawn again for each year: the use element refers to the drawing with
  // the id all-sites that End writes once. The two must keep the same id and the same frame.
  group_ += "<figure><svg width=\"" + Px(width) + "\" height=\"" + Px(height) + "\" viewBox=\"0 0 " + Px(width) +
            ' ' + Px(height) + "\"><use href=\"#all-sites\"/>";
  // The true hull is handed over only where it differs; an empty span stands for no dashed
  // outline.
  draw.YearPanel(panel_map_, year.shape,
                 year.legacy_hull_differs ? year.exact_shape : std::span<const WrittenPoint>(), year.flagged);
  group_ += "</svg><figcaption><b>" + XmlText(shown) + "</b> " + FiresText(year.fires) + "<br/>" +
            XmlText(AreaText(year.area, rules_) + ", " + PercentText(year.share, rules_)) + "<br/>" +
            RuleText(year.rule) + (year.legacy_hull_differs ? "; the true hull dashed" : "") +
            "</figcaption></figure>\n";
}

void ReportWriter::CloseGroup() {
  std::string& text = groups_.text();
  // Decade 198 becomes "1980s". Without a decade, the group holds records that came before the
  // first numbered year.
  const std::string heading =
      group_decade_ ? std::to_string(*group_decade_ * 10) + "s" : "Before the first year";
  // The heading gives the count and the first and last year, or one year alone when both read the
  // same. The names come from the input and are escaped.
  text += "<details class=\"decade\"><summary>" + XmlText(heading) + " <span>" + RecordsText(group_count_) + ", " +
          XmlText(group_first_) + (group_last_ != group_first_ ? " to " + XmlText(group_last_) : "") +
          "</span></summary>\n<div class=\"panels\">\n";
  text += group_;
  text += "</div></details>\n";
  // The decade is kept on purpose: when a full group is closed and the next year has no number,
  // that year still continues the same decade.
  group_.clear();
  group_count_ = 0;
  groups_.Spill();
}

void ReportWriter::WriteHead() {
  std::string& text = out_.text();
  text += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\"/>\n"
          "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"/>\n"
          "<meta name=\"generator\" content=\"sitehull " SITEHULL_VERSION "\"/>\n<title>" +
          XmlText(title_) + ": fire areas by year</title>\n<style>";
  text += kStyle;
  // Numbers line up on the right: every column but the texts, whose kind
  // is the same in every year.
  const auto kinds = YearValues(YearView{});
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    if (!std::holds_alternative<std::string_view>(kinds[i])) {
      text += "#years td:nth-child(" + std::to_string(i + 1) + ") { text-align: right; }\n";
    }
  }
  text += "</style>\n</head>\n<body>\n";
}

void ReportWriter::WriteSummary() {
  std::string& text = out_.text();
  text += "<header>\n<h1>" + XmlText(title_) + "</h1>\n<dl class=\"summary\">\n";
  // The value is escaped here and must arrive as plain text, or it would be escaped twice. The
  // term is written as it stands.
  const auto item = [&text](const std::string& term, const std::string& value) {
    text += "<dt>" + term + "</dt><dd>" + XmlText(value) + "</dd>\n";
  };
  item("File", title_);
  item("Sites", GroupedText(static_cast<double>(sites_.size()), 0));
  std::string years = RecordsText(records_);
  // With no records there are no years to name, and the line stays at "0 year records". A single
  // year is not written as a range.
  if (records_ > 0) years += ", " + first_year_ + (last_year_ != first_year_ ? " to " + last_year_ : "");
  if (years_) years += " (the years " + years_->Text() + ")";
  item("Years", years);
  // The unit is spelled out only where the symbol is something else: "ha" is followed by
  // "(hectares)", while "acres" needs nothing more.
  const std::string unit = rules_.area_symbol == rules_.area_unit ? "" : " (" + std::string(rules_.area_unit) + ")";
  item("Total area", AreaText(total_area_, rules_, true) + unit + ", the hull of all sites");
  item("Burned", AreaText(area_sum_, rules_, true) + " in all, " + GroupedText(static_cast<double>(fires_sum_), 0) +
                     (fires_sum_ == 1 ? " fire" : " fires"));
  item("True hulls", hulls_differ_ == 0 ? "every legacy hull is the true hull"
                                        : "the legacy hull is not the true hull in " + RecordsText(hulls_differ_) +
                                              " (their maps draw the true hull dashed)");
  item("Rules", std::string(rules_.name) + ": coordinates in " + std::string(rules_.coordinate_unit) +
                    ", areas in " + std::string(rules_.area_unit) + ", the share as a " +
                    (rules_.share == ShareUnit::kPercent ? "percentage" : "fraction") + " of the total area");
  text += "</dl>\n</header>\n";
}

void ReportWriter::WriteMap() {
  std::string& text = out_.text();
  const Extent extent = ExtentOf(sites_);
  // The map fits a box of 760 by 480 and starts 12 in from the left and top. The 24 added to the
  // width and height below leaves the same 12 on the right and bottom.
  const MapFrame map{extent, FitScale(extent, 760, 480), 12, 12};
  const std::vector<MapDot> dots = DotsOf(map, sites_);
  const std::vector<SiteLabel> labels = OverviewNumbers(map, dots, rules_.coordinate_unit);
  // Sites whose number is left out of the picture are counted, so that the note can say so.
  const std::size_t left_out = LeftOut(labels);
  text += "<section id=\"map\">\n<h2>The sites</h2>\n";
  SvgMarkup svg(text);
  MapDrawing draw(svg);
  svg.Begin(map.Width() + 24, map.Height() + 24, SvgKind::kInline);
  draw.Overview(map, sites_, total_hull_, dots, labels, rules_.coordinate_unit);
  svg.End();
  text += "<p class=\"note\">Every site numbered as in the site file, with the hull of all of them";
  if (left_out > 0) {
    text += "; " + LeftOutText(left_out, sites_.size());
  }
  text += ".</p>\n</section>\n";
}

void ReportWriter::End() {
  // Tested before anything is written, so a range without records leaves no half-made page.
  // Without a range, an empty record still gives a page.
  if (years_ && records_ == 0) throw SinkError{"no year record in " + years_->Text()};
  // AddPanel closes a group only when the next one begins, so the last is still open. It has to
  // reach the spool before the spool is copied.
  if (group_count_ > 0) CloseGroup();
  WriteHead();
  WriteSummary();
  std::string& text = out_.text();
  text += "<section id=\"chart\">\n<h2>Area and fires by year</h2>\n";
  chart_.Draw(text, SvgKind::kInline);
  text += "</section>\n";
  WriteMap();
  out_.Spill();

  text += "<section id=\"table\">\n<h2>Every year</h2>\n"
          "<p class=\"hint\">Click a column's heading to sort by it; click it again for the other way.</p>\n"
          "<div class=\"table-box\"><table id=\"years\">\n<thead><tr>";
  // The headings must match the cells of AddRow in number and order, since the script sorts by a
  // cell's position in its row.
  for (const std::string& column : YearColumns(rules_)) text += "<th>" + column + "</th>";
  text += "</tr></thead>\n<tbody>\n";
  rows_.CopyTo(out_);
  out_.text() += "</tbody></table></div>\n</section>\n";

  out_.text() += "<section id=\"years-maps\">\n<h2>Every year's map, by decade</h2>\n"
                 "<p class=\"note\">Open a decade to see the map of each of its years: its fires (dark), its hull "
                 "or strip, all sites faint.</p>\n";
  // The frame and faint sites every year's map shares, drawn once.
  {
    // Drawn with panel_map_, the frame of the small maps, so that each year's fires fall exactly
    // on their faint dots. The holder itself takes no room on the page.
    SvgMarkup svg(out_.text());
    MapDrawing draw(svg);
    out_.text() += "<svg class=\"defs\" aria-hidden=\"true\"><defs><g id=\"all-sites\">";
    draw.Frame(panel_map_);
    draw.Dots(panel_map_, sites_, 1.4, kFaint);
    out_.text() += "</g></defs></svg>\n";
  }
  groups_.CopyTo(out_);
  // In a character data section, so that the page is well-formed XML too.
  out_.text() += "</section>\n<script>//<![CDATA[";
  // The script must begin with a line break: the marker before it stands in a // comment, which
  // would otherwise swallow the first line of code. It comes after the table because it looks the
  // table up as soon as it runs.
  out_.text() += kScript;
  out_.text() += "//]]></script>\n</body>\n</html>\n";
}

std::unique_ptr<YearSink> MakeReportWriter(const SinkContext& context) {
  // The writer keeps references to the output and the rules, so both must outlive it. The range is
  // read from the options now.
  return std::make_unique<ReportWriter>(context.out, context.rules, context.title, YearsOption(context.options));
}

}  // namespace sitehull
