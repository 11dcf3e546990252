#include "sitehull/sitefile_writer.hpp"

#include <bit>
#include <charconv>
#include <cstdio>

#include "core/sitefile.hpp"
#include "textio/arith/arith.hpp"
#include "textio/format/parsenumber.hpp"

namespace sitehull {
namespace {

// What the programs store for the text of a coordinate.
bool ReadsBackAs(const std::string& text, float value) {
  try {
    return std::bit_cast<std::uint32_t>(textio::Store(textio::Ext(textio::ParseNumber(text)))) ==
           std::bit_cast<std::uint32_t>(value);
  } catch (const textio::RunErrorSignal&) {
    return false;
  }
}

}  // namespace

std::string CoordinateText(float value) {
  if (value == 0) return "0";
  // The shortest text that reads back as the float; the reader rounds to a
  // double first, so the text is checked through it, and more digits are
  // taken in the rare case where that second rounding moves it. Nine
  // significant digits tell every float apart, and the reader uses 18.
  char buffer[48];
  const auto shortest = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, shortest.ptr);
  for (int digits = 9; !ReadsBackAs(text, value) && digits <= 18; ++digits) {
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
