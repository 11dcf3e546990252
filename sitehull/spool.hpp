#pragma once
// Text set aside while an output is made and copied into it later: the
// parts of a document that arrive before the part that must precede them
// (the report's table and year maps, which come in with the years, go after
// the chart, which needs every year). It lives in a temporary file that has
// no name, so the memory it takes stays small however long the record,
// and nothing is left behind on any way out.
#include <string>

#include "sitehull/files.hpp"

namespace sitehull {

class Spool {
 public:
  // Opens the file in $TMPDIR, or /tmp. Throws FileError.
  Spool();
  ~Spool();
  Spool(const Spool&) = delete;
  Spool& operator=(const Spool&) = delete;

  // The text waiting; append to it, then call Spill.
  std::string& text() { return text_; }
  void Spill() {
    if (text_.size() >= kSpillSize) Flush();
  }
  // Appends everything set aside to `out`, a block at a time. Throws
  // FileError.
  void CopyTo(Output& out);
  // Everything set aside, written, and the file's descriptor at its start,
  // which the caller then owns. Throws FileError.
  int Release();

 private:
  static constexpr std::size_t kSpillSize = 1 << 16;
  void Flush();

  std::string directory_;
  int fd_ = -1;
  std::string text_;
};

}  // namespace sitehull
