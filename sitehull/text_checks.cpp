#include "sitehull/text_checks.hpp"

#include <unistd.h>

#include <cctype>

#include "sitehull/message.hpp"
#include "textio/run/syscall.hpp"

namespace sitehull {
namespace {

constexpr std::size_t kBlock = 1 << 16;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The fields of a line as the reader splits it: at blanks only.
std::vector<std::string_view> BlankFields(std::string_view line) {
  // A run of blanks separates only once, and blanks at either end add no field: " 1  2 " gives "1"
  // and "2". The views point into the line, so they are good only until it changes.
  std::vector<std::string_view> fields;
  for (std::size_t at = 0; at < line.size();) {
    if (line[at] == ' ') {
      ++at;
      continue;
    }
    const std::size_t end = std::min(line.find(' ', at), line.size());
    fields.push_back(line.substr(at, end - at));
    at = end;
  }
  return fields;
}

std::string Quoted(std::string_view text) { return "\"" + Printable(text) + "\""; }

std::string Count(std::uint64_t n, const char* one, const char* many) {
  return std::to_string(n) + ' ' + (n == 1 ? one : many);
}

}  // namespace

bool IsNumberText(std::string_view field) {
  std::size_t at = 0;
  const auto digits = [&] {
    const std::size_t from = at;
    while (at < field.size() && std::isdigit(static_cast<unsigned char>(field[at]))) ++at;
    return at - from;
  };
  if (at < field.size() && (field[at] == '+' || field[at] == '-')) ++at;
  // Digits on both sides of the point are counted together, so "5." and ".5" pass while "." alone
  // fails. The text "-1.5D+3#" passes through every step.
  std::size_t mantissa = digits();
  if (at < field.size() && field[at] == '.') {
    ++at;
    mantissa += digits();
  }
  if (mantissa == 0) return false;
  if (at < field.size() && std::string_view("EeDd").find(field[at]) != std::string_view::npos) {
    ++at;
    if (at < field.size() && (field[at] == '+' || field[at] == '-')) ++at;
    // An exponent letter needs digits after it: "1E" and "1E+" are refused.
    if (digits() == 0) return false;
  }
  if (at < field.size() && (field[at] == '!' || field[at] == '#')) ++at;
  return at == field.size();
}

TextChecks::TextChecks(int fd, off_t start, std::string shell_name, Findings& findings)
    : fd_(fd), offset_(start), shell_name_(std::move(shell_name)), findings_(findings), block_(kBlock) {}

bool TextChecks::Peek(unsigned char& byte) {
  if (pos_ == fill_) {
    if (at_end_) return false;
    // pread leaves the descriptor's own position alone, so these reads do not disturb others that
    // share it; offset_ keeps the place instead.
    const ssize_t n = textio::sys::Call([&] { return ::pread(fd_, block_.data(), block_.size(), offset_); });
    if (n <= 0) {
      at_end_ = true;  // a read error the evaluation reports itself
      return false;
    }
    offset_ += n;
    pos_ = 0;
    fill_ = static_cast<std::size_t>(n);
  }
  byte = block_[pos_];
  return true;
}

bool TextChecks::NextLine() {
  unsigned char byte;
  // The end of the text or a Ctrl-Z at the start of a line gives no further line, while a last
  // line without a line end still counts as one.
  if (!Peek(byte) || byte == 26) return false;
  previous_end_ = end_;
  line_.clear();
  end_ = End::kNone;
  bool after_line_feed = false;
  while (Peek(byte)) {
    if (byte == 26) {
      // Dropping the rest of the block and marking the end makes every later Peek fail, so nothing
      // after the Ctrl-Z is read.
      at_end_ = true;
      pos_ = fill_;
      break;
    }
    ++pos_;
    // A carriage return directly after a line feed does not end the line but is kept in it as an
    // ordinary byte.
    if (byte == '\r' && !after_line_feed) {
      end_ = End::kCarriageReturn;
      // Peek loads the next block if needed, so a CR LF pair split between two blocks is still
      // taken as one line end.
      if (Peek(byte) && byte == '\n') {
        ++pos_;
        end_ = End::kCrLf;
      }
      break;
    }
    after_line_feed = byte == '\n';
    if (byte != 0) line_ += static_cast<char>(byte);
  }
  ++number_;
  return true;
}

// Asking for a line already passed does nothing, since number_ only grows.
void TextChecks::CheckTo(std::uint64_t line) {
  while (number_ < line && NextLine()) CheckLine();
}

void TextChecks::Finish() {
  while (NextLine()) CheckLine();
}

void TextChecks::Add(std::uint64_t line, std::string what, std::string todo) {
  findings_.Add(Finding{line, std::move(what), std::move(todo)});
}

void TextChecks::CheckLine() {
  // An empty line ended CR LF right after a line ended by a lone CR: the
  // bytes CR CR LF.
  if (!told_crcrlf_ && previous_end_ == End::kCarriageReturn && end_ == End::kCrLf && line_.empty()) {
    told_crcrlf_ = true;
    Add(number_ - 1, "the line ends with CR CR LF, which reads as a line and an empty line after it",
        "end every line with one CR LF (sed -i 's/\\r*$/\\r/' " + shell_name_ + ")");
  }
  if (number_ == 1 && std::string_view(line_).starts_with(kByteOrderMark)) {
    Add(1, "the file starts with a UTF-8 byte-order mark, which the first site's x is read with",
        "save the file as plain text without the mark");
    // With the mark gone, the rest of the line is checked like any other, so the mark does not
    // cause a second finding about the coordinates.
    line_.erase(0, kByteOrderMark.size());
  }
  // A line that holds a line feed was not ended by it: the reading refuses
  // such a file, and says why.
  if (line_.find('\n') != std::string::npos) return;
  if (in_years_) {
    CheckYearRecord();
    return;
  }
  // An empty first line does not end the list: it counts as site 1 and is reported as not being
  // two numbers.
  if (number_ > 1 && line_.empty()) {
    in_years_ = true;  // the separator
    return;
  }
  ++sites_;
  CheckSiteLine();
}

void TextChecks::CheckSiteLine() {
  const std::string site = "site " + std::to_string(sites_);
  if (!line_.empty() && line_.find_first_not_of(' ') == std::string::npos) {
    Add(number_, "a line of blanks in the site list is read as " + site + " and does not end the list",
        "make the line empty if it is to end the site list, or remove it");
    return;
  }
  // Each of these tests returns after its finding, so a line with a tab is not reported again for
  // its comma or its field count.
  for (const auto& [mark, name] : {std::pair{'\t', "tab"}, {',', "comma"}}) {
    if (line_.find(mark) != std::string::npos) {
      Add(number_, std::string("a ") + name + " in " + site + "'s line does not separate its coordinates: " +
                       Quoted(line_) + " is read as other numbers",
          "separate the coordinates with blanks, and write decimals with a point");
      return;
    }
  }
  const std::vector<std::string_view> fields = BlankFields(line_);
  // Only the first two fields matter here; further ones are passed over without a finding.
  if (fields.size() < 2 || !IsNumberText(fields[0]) || !IsNumberText(fields[1])) {
    Add(number_, site + "'s line " + Quoted(line_) + " is not two numbers, x and y: its site is read as other numbers",
        "write the site's x and y as two numbers separated by blanks");
  }
}

void TextChecks::CheckYearRecord() {
  if (line_.empty()) {
    if (empty_records_++ == 0) first_empty_record_ = number_;
    return;
  }
  if (empty_records_ > 0) {
    // Only now is it sure that the empty lines are records: empty lines at
    // the end of the file are not.
    Add(first_empty_record_,
        Count(empty_records_, "empty line", "empty lines") +
            " among the year records " + (empty_records_ == 1 ? "is read as a record" : "are read as records") +
            " with the flags of the line before",
        "remove the empty lines between the year records");
    empty_records_ = 0;
  }
  const std::vector<std::string_view> fields = BlankFields(line_);
  if (fields.empty()) {
    // The reader gives it an empty year field and no flags of its own.
    Add(number_, "a line of blanks among the year records is read as a record without a year, with the flags of "
                 "the line before",
        "remove the line, or give it its year and flags");
    return;
  }
  // A line that ends in a blank has one more field, the empty one, as the
  // reader splits it: a flag that flags nothing.
  std::vector<std::string_view> read_as = fields;
  // With 2 sites, "1990 1 0 " has three flags, the last of them empty and ignored. With 3 sites
  // the count fits, and the loop below reports the empty third flag.
  if (line_.back() == ' ') read_as.emplace_back();
  const std::string record = "year record " + Printable(read_as.front());
  // The first field is the year. A line without fields has returned above, so the subtraction
  // cannot wrap.
  const std::uint64_t flags = read_as.size() - 1;
  // With 5 sites, "1990 1 0 1" gives 3 flags, and the message says that the last 2 are taken from
  // earlier lines.
  if (flags < sites_) {
    Add(number_,
        record + " has " + Count(flags, "flag", "flags") + " for " + Count(sites_, "site", "sites") +
            (sites_ - flags == 1 ? ": the last site's flag is an earlier line's"
                                 : ": the flags of the last " + std::to_string(sites_ - flags) + " are earlier lines'"),
        "give every site a flag, 0 or 1");
  } else if (flags > sites_) {
    Add(number_,
        record + " has " + Count(flags, "flag", "flags") + " for " + Count(sites_, "site", "sites") +
            (flags - sites_ == 1 ? ": the last one is ignored" : ": the last " + std::to_string(flags - sites_) + " are ignored"),
        "remove the extra fields, or add the sites they are meant for");
  }
  // Index 0 is the year, so i is also the site's number. Surplus fields are left out, having been
  // reported above, and only the first odd flag of a record is told.
  for (std::size_t i = 1; i < read_as.size() && i <= sites_; ++i) {
    if (read_as[i] != "0" && read_as[i] != "1") {
      Add(number_,
          record + ": the flag of site " + std::to_string(i) + " is " + Quoted(read_as[i]) +
              ", which does not flag it (only 1 does)",
          "write each flag as 0 or 1");
      break;
    }
  }
}

}  // namespace sitehull
