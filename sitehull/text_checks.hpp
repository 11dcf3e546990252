#pragma once
// The checks of a site file's text: the slips that the reading takes as
// valid and turns into other numbers than meant. The lines are cut as the
// programs' reader cuts them (a carriage return ends a line, a line feed
// after it goes with it, a lone line feed is an ordinary byte, NUL bytes
// are dropped, Ctrl-Z ends the file), so the line numbers are the reader's.
//
// Found: a UTF-8 byte-order mark; lines ended CR CR LF (a line-end fix run
// twice: an empty line after every line); a site line of blanks (it does
// not end the site list: the year records after it are read as sites); a
// tab or a comma in a site line (neither separates fields); a site line
// that is not two numbers; a year record with fewer flags than sites (the
// rest are inherited from the lines before), with more, or with flags
// other than 0 and 1; an empty line among the year records (a record with
// the flags of the line before).
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "sitehull/findings.hpp"

namespace sitehull {

class TextChecks {
 public:
  // The text read with pread from `fd` at `start`; `shell_name` is the file
  // as a shell command in an advice names it.
  TextChecks(int fd, off_t start, std::string shell_name, Findings& findings);

  // Checks every line up to and including `line`.
  void CheckTo(std::uint64_t line);
  // Checks the rest of the text.
  void Finish();

 private:
  enum class End { kNone, kCarriageReturn, kCrLf };

  bool NextLine();
  bool Peek(unsigned char& byte);
  void CheckLine();
  void CheckSiteLine();
  void CheckYearRecord();
  void Add(std::uint64_t line, std::string what, std::string todo);

  int fd_;
  off_t offset_;
  std::string shell_name_;
  Findings& findings_;
  std::vector<unsigned char> block_;
  std::size_t pos_ = 0, fill_ = 0;
  bool at_end_ = false;

  std::string line_;
  End end_ = End::kNone;
  End previous_end_ = End::kNone;
  std::uint64_t number_ = 0;  // of line_
  bool in_years_ = false;
  std::uint64_t sites_ = 0;
  std::uint64_t empty_records_ = 0;  // empty lines among the year records, not yet told
  std::uint64_t first_empty_record_ = 0;
  bool told_crcrlf_ = false;
};

// Whether `field` is wholly a number as a site file writes one: a sign,
// digits with at most one point, an exponent (E or D), a type mark (! #).
bool IsNumberText(std::string_view field);

}  // namespace sitehull
