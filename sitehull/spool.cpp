/*
 * Gathers text in memory and moves it to a nameless temporary file, to be read back later from its
 * start. CopyTo and Release both flush the waiting tail before they rewind, so the file holds
 * everything in the order it was appended. After Release the descriptor is the caller's, and the
 * spool must take no more text.
 */
#include "sitehull/spool.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "textio/run/syscall.hpp"

namespace sitehull {
namespace {

FileError SpoolError(const std::string& directory, int error) {
  return FileError{"a temporary file in " + directory, std::strerror(error)};
}

}  // namespace

Spool::Spool() {
  directory_ = TemporaryDirectory();
  fd_ = textio::sys::Open(directory_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd_ < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    // A file system without nameless files: a named one, unlinked at once.
    std::string pattern = directory_ + "/.sitehull-spool-XXXXXX";
    // mkostemp writes the chosen name over the X's in `pattern`, so the unlink below removes the
    // real file.
    fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd_ >= 0) ::unlink(pattern.c_str());
  }
  if (fd_ < 0) throw SpoolError(directory_, errno);
}

Spool::~Spool() {
  if (fd_ >= 0) ::close(fd_);
}

void Spool::Flush() {
  if (!textio::sys::WriteAll(fd_, text_)) throw SpoolError(directory_, errno);
  text_.clear();
}

int Spool::Release() {
  Flush();
  if (::lseek(fd_, 0, SEEK_SET) != 0) throw SpoolError(directory_, errno);
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

void Spool::CopyTo(Output& out) {
  Flush();
  if (::lseek(fd_, 0, SEEK_SET) != 0) throw SpoolError(directory_, errno);
  if (!AppendRest(fd_, out)) throw SpoolError(directory_, errno);
}

}  // namespace sitehull
