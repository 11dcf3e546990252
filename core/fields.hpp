#pragma once
// Field splitting: each line of the site file cut at blanks into Fields.
//
// The reading takes three things from Fields: the text of field 1 (a
// coordinate, or the year), the text of field 2 (a coordinate) and whether
// a field is a flag, exactly "1". So that is all Fields keeps: fields 1 and
// 2 as views into the line split last, every field's flag as one bit. Nothing
// of the line is copied while it is split, and a long line costs no memory
// beyond the line itself.
#include <cstddef>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/arrays.hpp"

namespace core {

inline constexpr int kMaxFields = 100;  // the programs' Fields
// Fields without a limit (sitehull's site files of any number of sites).
inline constexpr std::size_t kUnboundedFields = std::numeric_limits<std::size_t>::max();

class Fields;

// SplitFields cuts `line` into fields at blanks (code 32 only; tabs and every
// other character belong to their field) as fields 1..count of `fields`.
//
// - Leading blanks are skipped and a run of blanks is one separator.
// - A line that is empty, all blanks, or ends in a blank has one more field,
//   the empty string, so count is never 0.
// - Only fields 1..count are written; higher fields keep what earlier
//   lines left there (Fields is never cleared: callers read fixed
//   positions and rely on the inherited values).
// - A line with more fields than the capacity of `fields` (100 in the
//   programs) keeps as many as fit and drops the rest; count is then the
//   capacity.
//
// The texts of fields 1 and 2 refer into `line`: call Keep before the line
// changes. Runs in time linear in the length of the line. Raises no error.
void SplitFields(std::string_view line, Fields& fields);

class Fields {
 public:
  // Room for `capacity` fields (kUnboundedFields: as many as a line has,
  // in memory proportional to the most that a line had).
  explicit Fields(std::size_t capacity = kMaxFields);
  // Call before `line`, the string split last, changes: field 2's text, which
  // a later line of one field inherits, moves out of it (a long one takes
  // the line's storage along, which leaves `line` empty); field 1 becomes
  // empty, since every line has a field 1 of its own.
  void Keep(std::string& line);

  // The fields the line split last had (1..capacity).
  std::size_t count() const { return count_; }

  // The text of field 1 or 2.
  std::string_view First() const { return first_; }
  std::string_view Second() const { return second_; }

  // Whether field c (1..capacity) is exactly "1"; error 9 for another c.
  bool IsOne(std::size_t c) const {
    if (c < 1 || c > capacity_) textio::RunError(textio::err::kSubscriptOutOfRange);
    return c < one_.size() && one_[c] != 0;
  }

  // Whether each field 0..last is exactly "1", as 1 or 0 (field 0 never
  // is): for a whole record's flags at once. Error 9 when last is beyond
  // the capacity.
  std::span<const unsigned char> Ones(std::size_t last);

 private:
  friend void SplitFields(std::string_view line, Fields& fields);
  void Set(std::size_t c, std::string_view text);  // c < one_.size()
  void Grow(std::size_t c);  // room for field c (Fields without a limit)

  std::size_t capacity_;
  std::size_t count_ = 0;
  std::string_view first_;
  std::string_view second_;
  bool second_in_line_ = false;  // second_ refers into the line split last
  std::string kept_;             // field 2's text once its line changed
  // one_[c]: field c is "1". Fields not yet written by any line are not.
  std::vector<unsigned char> one_;
};

}  // namespace core
