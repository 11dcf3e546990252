#include "sitehull/sitefile_writer.hpp"

#include <bit>
#include <cstdio>
#include <vector>

#include "core/sitefile.hpp"
#include "sitehull/floattext.hpp"
#include "textio/arith/arith.hpp"
#include "textio/format/parsenumber.hpp"

namespace sitehull {
namespace {

// What the programs store for the text of a coordinate.
bool ReadsBackAs(const std::string& text, float value) {
  try {
    return std::bit_cast<std::uint32_t>(textio::Store(textio::Ext(textio::ParseNumber(text)))) ==
           std::bit_cast<std::uint32_t>(value);
  } catch (const textio::RunErrorRaised&) {
    return false;
  }
}

class ImportWriter final : public YearSink {
 public:
  explicit ImportWriter(Output& out) : writer_(out) {}

  void Sites(const SiteSet& set) override {
    try {
      writer_.Sites(set.sites);
    } catch (const SiteLimitError& error) {
      throw SinkError{"the input holds " + std::to_string(error.sites) + " sites; a site file holds at most " +
                      std::to_string(error.limit) + " (patchsum and hulrep read no more)"};
    }
    sites_.assign(set.sites.begin(), set.sites.end());
  }

  // The year's sites are its flagged points in site order: each is the
  // first site at its location after the one before (the sites of one
  // location are alike to the evaluation, so this flags the same points).
  void Year(const YearView& year) override {
    burned_.clear();
    std::size_t next = 0;
    for (std::uint32_t site = 0; site < sites_.size() && next < year.flagged.size(); ++site) {
      if (sites_[site] == year.flagged[next]) {
        burned_.push_back(site);
        ++next;
      }
    }
    writer_.Year(year.year, burned_);
  }

 private:
  SiteFileWriter writer_;
  std::vector<core::Point> sites_;
  std::vector<std::uint32_t> burned_;
};

}  // namespace

std::unique_ptr<YearSink> MakeSiteFileWriter(const SinkContext& context) {
  return std::make_unique<ImportWriter>(context.out);
}

std::string CoordinateText(float value) {
  if (value == 0) return "0";
  // The shortest text that reads back as the float; the reader rounds to a
  // double first, so the text is checked through it, and more digits are
  // taken in the rare case where that second rounding moves it. Nine
  // significant digits tell every float apart, and the reader uses 18.
  std::string text;
  AppendFloat(text, value);
  for (int digits = 9; !ReadsBackAs(text, value) && digits <= 18; ++digits) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.*g", digits, static_cast<double>(value));
    text = buffer;
  }
  return text;
}

void SiteFileWriter::Sites(std::span<const core::Point> sites) {
  if (sites.size() > static_cast<std::size_t>(core::kMaxSites)) throw SiteLimitError{sites.size(), core::kMaxSites};
  sites_ = sites.size();
  std::string& text = out_.text();
  for (const core::Point& site : sites) {
    text += CoordinateText(site.x);
    text += ' ';
    text += CoordinateText(site.y);
    text += "\r\n";
  }
  text += "\r\n";
  out_.Spill();
}

void SiteFileWriter::Year(std::string_view year, std::span<const std::uint32_t> burned) {
  std::string& text = out_.text();
  text += year;
  const std::size_t flags = text.size();
  for (std::size_t i = 0; i < sites_; ++i) text += " 0";
  for (const std::uint32_t site : burned) text[flags + 2 * site + 1] = '1';
  text += "\r\n";
  out_.Spill();
}

}  // namespace sitehull
