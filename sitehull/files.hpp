#pragma once
// sitehull's own files: the site file by the name as given ("-" for
// standard input) and the output, to standard output or a named file that
// is put in place only once the whole output is written.
#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>

#include "sitehull/output_target.hpp"
#include "sitehull/temporary.hpp"
#include "textio/run/syscall.hpp"

namespace sitehull {

// A file that cannot be opened, read or written: its name and the system's
// reason.
struct FileError {
  std::string name;
  std::string message;
};

// The FileError of a system call on `name` that failed with `error` (an
// errno value).
FileError SystemError(const std::string& name, int error);

// Where temporary files go: $TMPDIR, or /tmp where it is unset or empty.
std::string TemporaryDirectory();

// Appends the rest of `fd`, from where it stands to its end, to the text
// of `to` (an Output or a Spool) a block at a time, spilling as it goes;
// false, with errno, when a read fails.
template <class Buffer>
bool AppendRest(int fd, Buffer& to) {
  char block[1 << 16];
  for (;;) {
    const ssize_t n = textio::sys::Read(fd, block, sizeof block);
    if (n < 0) return false;
    if (n == 0) return true;
    to.text().append(block, static_cast<std::size_t>(n));
    to.Spill();
  }
}

// The output would write the input it reads.
struct OutputIsInput {};

// The bytes of an input as they are, for the checks of its text: a
// descriptor of its own, read with pread from `start`.
struct InputBytes {
  int fd = -1;
  off_t start = 0;
};

// Opens the site file `name` exactly as given (no name rules, no case
// changes), or standard input for "-", as input channel `channel` of the
// site-file reader, and returns its bytes for the checks (the caller closes
// that descriptor). An input that cannot be read twice (a pipe, a terminal)
// has none, so that the reading goes on as the input comes; unless
// `copy_stream`, where it is first copied whole into a temporary file
// without a name, which both read. Throws FileError.
InputBytes OpenSiteFile(const std::string& name, int channel, bool copy_stream = false);

// The file the input `name` is ("-": standard input), for the comparison
// with the output; none when it cannot be told.
std::optional<struct stat> InputFile(const std::string& name);

// The output, buffered: standard output for "-", else the file `name` as
// ResolveOutputTarget places it. A temporary is removed on every way out
// (a stop signal too), so a run that fails leaves an earlier file of that
// name as it was. Throws FileError, and OutputIsInput, before anything is
// written, when the output is the file `input`.
class Output {
 public:
  Output(std::string name, const std::optional<struct stat>& input);
  // Another output of the same run (a later page), compared with the same
  // input.
  Output(std::string name, const Output& first) : Output(std::move(name), first.input_) {}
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
  // Whether the output is a file put in place at the end, not a stream
  // written as it stands (standard output, a device, a pipe, a descriptor
  // named as a file, a file under /proc).
  bool IsFile() const { return target_.placement != Placement::kStream; }

 private:
  static constexpr std::size_t kSpillSize = 1 << 16;
  void Flush();
  void MakeTemporary();
  void CopyBack();
  void RemoveTemporary();

  std::string name_;  // as given; "-" for standard output
  std::optional<struct stat> input_;
  OutputTarget target_;
  int fd_ = -1;            // where the text goes: the stream or the temporary
  std::string temporary_;  // its name, while it exists
  RemovedAtStop removal_;  // of the temporary, at a second stop signal
  bool finished_ = false;
  std::string text_;
};

}  // namespace sitehull
