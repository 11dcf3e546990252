#include "sitehull/evaluate.hpp"

#include <algorithm>

#include "core/hull.hpp"
#include "core/sitefile.hpp"
#include "textio/run/runerror.hpp"

namespace sitehull {
namespace {

using textio::RunErrorSignal;
namespace err = textio::err;

// Where in the reading a run-time error arose.
enum class Stage { kFirstLine, kSiteList, kTotal, kYear, kShare };

struct StageMessage {
  Stage stage;
  int number;
  std::string_view text;
};

// What a run-time error means at each stage; others say their own message.
constexpr StageMessage kMessages[] = {
    {Stage::kFirstLine, err::kInputPastEndOfFile, "the file is empty"},
    {Stage::kSiteList, err::kInputPastEndOfFile,
     "the file ends inside the site list (an empty line must end it)"},
    {Stage::kSiteList, err::kSubscriptOutOfRange, "more than 99 sites"},
    {Stage::kSiteList, err::kOverflow, "a coordinate beyond the range of a 32-bit float"},
    {Stage::kSiteList, err::kTypeMismatch, "a coordinate with a type mark that does not fit it"},
    {Stage::kShare, err::kDivisionByZero,
     "no share: the total area is 0 (fewer than three sites, or all on one line)"},
    {Stage::kShare, err::kOverflow,
     "no share: the total area is 0 (fewer than three sites, or all on one line)"},
};

std::string ErrorText(Stage stage, int number) {
  if (number == err::kDeviceIoError) return "the file cannot be read (" + std::string(textio::ErrorMessage(number)) + ")";
  for (const StageMessage& entry : kMessages) {
    if (entry.stage == stage && entry.number == number) return std::string(entry.text);
  }
  return std::string(textio::ErrorMessage(number));
}

// A line that holds a line feed was not ended by it: under the site-file
// rules only a carriage return ends a line. A file written with line feeds
// alone reads as one long line, so the whole reading would be nonsense.
void CheckLineEnds(const std::string& line, std::uint64_t number, std::string_view file_name) {
  if (line.find('\n') == std::string::npos) return;
  const std::string name = file_name == "-" ? "FILE" : std::string(file_name);
  throw SiteFileError{number,
                      "a line ends with a line feed alone; site files end their lines with "
                      "CR LF (convert with: unix2dos " + name + ", or sed -i 's/\\r*$/\\r/' " + name + ")"};
}

std::vector<Point> Copy(const core::PointArray& points, int count) {
  std::vector<Point> copy;
  copy.reserve(static_cast<std::size_t>(count));
  for (int i = 1; i <= count; ++i) copy.push_back(points(i));
  return copy;
}

// The hull of all sites as the total's computation builds it.
std::vector<Point> TotalHull(const core::SiteData& data) {
  core::PointArray work = data.sites;
  Point scratch;
  const INTEGER m = core::WrapHull(work, scratch, data.n);
  return Copy(work, m);
}

}  // namespace

void EvaluateSiteFile(int channel, std::string_view file_name, const Rules& rules, YearSink& sink) {
  core::SiteData data(channel);
  Stage stage = Stage::kFirstLine;
  const auto line = [&] { return data.reader.LineNumber(); };
  try {
    core::ReadFirstLine(data);
    CheckLineEnds(data.line, line(), file_name);
    stage = Stage::kSiteList;
    core::ReadSites(data);
    stage = Stage::kTotal;
    core::ComputeTotalArea(data, rules.params);
    SiteSet sites{Copy(data.sites, data.n), TotalHull(data), data.total_area};
    sink.Sites(sites);

    const bool wants_flagged = sink.WantsFlagged();
    core::PointArray flagged;
    std::vector<Point> shape;
    core::Year year;
    for (;;) {
      stage = Stage::kYear;
      if (!core::EvaluateNextYear(data, rules.params, year)) break;
      CheckLineEnds(data.line, line(), file_name);
      stage = Stage::kShare;
      YearView view;
      view.line = line();
      view.year = year.field1;
      view.fires = year.k;
      view.area = year.area;
      view.share = rules.Share(year.area, data.total_area);
      view.rule = year.outcome.rule;
      view.vertices = year.outcome.vertices;
      shape.clear();
      for (int i = 1; i <= year.outcome.vertices; ++i) shape.push_back(data.work(i));
      view.shape = shape;
      std::vector<Point> flagged_points;
      if (wants_flagged) {
        // The same selection once more, into a copy: the evaluation has
        // reordered work, and splitting the same record again leaves the
        // fields as they were.
        const INTEGER k = core::SelectFlaggedSites(data.n, data.sites, data.line, data.fields, flagged);
        flagged_points = Copy(flagged, k);
        view.flagged = flagged_points;
      }
      sink.Year(view);
    }
  } catch (const RunErrorSignal& error) {
    if (stage == Stage::kYear || stage == Stage::kShare) {
      CheckLineEnds(data.line, line(), file_name);
      throw SiteFileError{line(), "year record " + std::string(data.fields.First()) + ": " + ErrorText(stage, error.number)};
    }
    if (stage == Stage::kTotal) {
      throw SiteFileError{1, "the total area of all sites: " + ErrorText(stage, error.number)};
    }
    throw SiteFileError{std::max<std::uint64_t>(line(), 1), ErrorText(stage, error.number)};
  }
  sink.End();
}

}  // namespace sitehull
