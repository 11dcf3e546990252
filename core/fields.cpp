#include "core/fields.hpp"

namespace core {

// The routine works on a working copy made of the line and one appended
// blank, cut from the front field by field. Cutting the copy would be
// quadratic in the line length, so the copy is only a cursor into the line;
// `at_blank` reads the appended blank at position line.size().
void SplitFields(std::string_view line, SINGLE& count, FieldArray& fields) {
  const std::size_t end = line.size() + 1;  // length of line + " "
  auto at_blank = [&](std::size_t pos) { return pos == line.size() || line[pos] == ' '; };

  int stored = 0;
  std::size_t pos = 0;
  while (pos < end && stored < kMaxFields) {
    ++stored;
    // Skip the blanks before the field.
    while (pos < end && at_blank(pos)) ++pos;
    if (pos == end) {
      // Only blanks were left: they make one last, empty field.
      fields(stored).clear();
      break;
    }
    // The field runs up to the next blank, which always exists (the appended
    // one at the latest); the cut continues after that blank.
    std::size_t blank = line.find(' ', pos);
    if (blank == std::string_view::npos) blank = line.size();
    fields(stored).assign(line.substr(pos, blank - pos));
    pos = blank + 1;
  }
  // The count is at most 100, so it is whole and exact as a SINGLE.
  count = static_cast<SINGLE>(stored);
}

}  // namespace core
