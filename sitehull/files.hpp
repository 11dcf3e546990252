#pragma once
// sitehull's own files: the site file by the name as given ("-" for
// standard input) and the output, to standard output or a named file that
// is replaced only once the whole output is written.
#include <string>
#include <string_view>

namespace sitehull {

// A file that cannot be opened, read or written: its name and the system's
// reason.
struct FileError {
  std::string name;
  std::string message;
};

// Opens the site file `name` exactly as given (no name rules, no case
// changes), or standard input for "-", as input channel `channel` of the
// site-file reader. Throws FileError.
void OpenSiteFile(const std::string& name, int channel);

// The output, buffered. With a name other than "-" it goes to a temporary
// file beside it that Commit renames over it, so a run that fails leaves an
// earlier file of that name as it was. A name that is not a regular file
// (a device, a pipe) is written directly.
class Output {
 public:
  explicit Output(std::string name);
  ~Output();
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  // The text waiting to be written; append to it, then call Spill.
  std::string& text() { return text_; }
  // Writes the waiting text when there is a good amount of it.
  void Spill() {
    if (text_.size() >= kSpillSize) Flush();
  }
  // Writes everything and closes the file, which Commit then puts in place
  // (standard output stays open). For an output of many files that are
  // put in place together at the end. Throws FileError.
  void Finish();
  // Writes everything and puts the file in place. Throws FileError.
  void Commit();

  // The name as given; "-" for standard output.
  const std::string& name() const { return name_; }

 private:
  static constexpr std::size_t kSpillSize = 1 << 16;
  void Flush();

  std::string name_;       // as given; "-" for standard output
  std::string temporary_;  // the file written, when it is renamed at the end
  int fd_ = -1;
  std::string text_;
};

}  // namespace sitehull
