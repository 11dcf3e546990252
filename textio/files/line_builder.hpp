#pragma once
// A line put together from the runs of bytes that reading it yields, at the
// cost of one copy of the line however long it grows.
//
// A string that grows by doubling holds its old and its new storage at once
// while it copies, which for a line of a gigabyte is two gigabytes. So once a
// line passes one piece (32 MiB) its further bytes are gathered in pieces of
// that size, and Finish puts the line together in storage of its exact
// length, each piece freed as soon as it is copied: the peak is the line and
// about two pieces. Pieces of 32 MiB are above the size from which the C
// library maps memory of its own, so a freed piece goes back to the system
// at once.
#include <cstddef>
#include <string>
#include <vector>

namespace textio {

class LineBuilder {
 public:
  // Starts an empty line in `line` (its storage kept for short lines).
  explicit LineBuilder(std::string& line) : line_(line) { line_.clear(); }

  void Append(const char* bytes, std::size_t count);
  void Append(char byte) { Append(&byte, 1); }

  // Puts the gathered pieces behind the line; the line is complete then.
  void Finish();

 private:
  static constexpr std::size_t kPiece = std::size_t{32} << 20;

  std::string& line_;
  std::vector<std::string> pieces_;
};

}  // namespace textio
