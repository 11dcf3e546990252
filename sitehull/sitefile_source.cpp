#include "sitehull/sitefile_source.hpp"

#include <unistd.h>

#include <algorithm>

#include "sitehull/files.hpp"
#include "sitehull/message.hpp"
#include "textio/files/files.hpp"
#include "textio/run/runerror.hpp"

namespace sitehull {
namespace {

using textio::RunErrorRaised;
namespace err = textio::err;

constexpr int kInputChannel = 1;

// Where in the reading a run-time error arose.
enum class Stage { kFirstLine, kSiteList, kYear };

// What a run-time error means at each stage; others say their own message.
std::string ErrorText(Stage stage, int number) {
  if (number == err::kDeviceIoError) {
    return "the file cannot be read (" + std::string(textio::ErrorMessage(number)) + ")";
  }
  switch (stage) {
    case Stage::kFirstLine:
      if (number == err::kInputPastEndOfFile) return "the file is empty";
      break;
    case Stage::kSiteList:
      switch (number) {
        case err::kInputPastEndOfFile: return "the file ends inside the site list (an empty line must end it)";
        case err::kSubscriptOutOfRange: return "more than 99 sites";
        case err::kOverflow: return "a coordinate beyond the range of a 32-bit float";
        case err::kTypeMismatch: return "a coordinate with a type mark that does not fit it";
        default: break;
      }
      break;
    case Stage::kYear:
      break;
  }
  return std::string(textio::ErrorMessage(number));
}

// A line that holds a line feed was not ended by it: under the site-file
// rules only a carriage return ends a line. A file written with line feeds
// alone reads as one long line, so the whole reading would be nonsense.
void CheckLineEnds(const std::string& line, std::uint64_t number, std::string_view file_name) {
  if (line.find('\n') == std::string::npos) return;
  const std::string name = ShellFileName(file_name, "FILE");
  throw SiteFileError{number,
                      "a line ends with a line feed alone; site files end their lines with "
                      "CR LF (convert with: unix2dos " + name + ", or sed -i 's/\\r*$/\\r/' " + name + ")"};
}

void CopyPoints(const core::PointArray& points, int count, std::vector<Point>& copy) {
  copy.clear();
  for (int i = 1; i <= count; ++i) copy.push_back(points(i));
}

}  // namespace

SiteFileSource::SiteFileSource(int channel, std::string file_name, InputBytes bytes)
    : channel_(channel), file_name_(std::move(file_name)), bytes_(bytes), data_(channel) {}

SiteFileSource::~SiteFileSource() {
  textio::CloseFiles({channel_});
  if (bytes_.fd >= 0) ::close(bytes_.fd);
}

std::span<const Point> SiteFileSource::Sites() {
  if (!sites_.empty()) return sites_;
  Stage stage = Stage::kFirstLine;
  try {
    core::ReadFirstLine(data_);
    CheckLineEnds(data_.line, data_.reader.LineNumber(), file_name_);
    stage = Stage::kSiteList;
    core::ReadSites(data_);
  } catch (const RunErrorRaised& error) {
    throw SiteFileError{std::max<std::uint64_t>(data_.reader.LineNumber(), 1), ErrorText(stage, error.number)};
  }
  CopyPoints(data_.sites, data_.n, sites_);
  written_.clear();
  for (int i = 1; i <= data_.n; ++i) written_.push_back(data_.written(i));
  return sites_;
}

bool SiteFileSource::NextYear(YearRecord& record) {
  core::YearResult year;
  try {
    if (!core::SelectNextYear(data_, year)) return false;
  } catch (const RunErrorRaised& error) {
    CheckLineEnds(data_.line, data_.reader.LineNumber(), file_name_);
    throw SiteFileError{data_.reader.LineNumber(),
                        "year record " + std::string(data_.fields.First()) + ": " + ErrorText(Stage::kYear, error.number)};
  }
  CheckLineEnds(data_.line, data_.reader.LineNumber(), file_name_);
  CopyPoints(data_.work, year.k, flagged_);
  // The same selection as site numbers, from the flags the selection read
  // (still those of this record's fields): each number is written to the
  // next slot and kept only when flagged, as the selection does it.
  const std::span<const unsigned char> flag_of_site =
      data_.fields.Ones(static_cast<std::size_t>(data_.n) + 1).subspan(2);
  flagged_sites_.resize(flag_of_site.size());
  std::size_t kept = 0;
  for (std::size_t site = 0; site < flag_of_site.size(); ++site) {
    flagged_sites_[kept] = static_cast<std::uint32_t>(site);
    kept += flag_of_site[site];
  }
  flagged_sites_.resize(kept);
  record.line = data_.reader.LineNumber();
  record.label = year.field1;
  record.flagged = flagged_;
  record.flagged_sites = flagged_sites_;
  return true;
}

std::unique_ptr<SiteSource> OpenSiteFileSource(const std::string& name, bool copy_stream) {
  const InputBytes bytes = OpenSiteFile(name, kInputChannel, copy_stream);
  return std::make_unique<SiteFileSource>(kInputChannel, name, bytes);
}

}  // namespace sitehull
