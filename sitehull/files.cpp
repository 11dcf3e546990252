#include "sitehull/files.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "sitehull/spool.hpp"
#include "textio/files/files.hpp"
#include "textio/run/runerror.hpp"
#include "textio/run/stopsignal.hpp"
#include "textio/run/syscall.hpp"

namespace sitehull {
namespace {

// A terminal or /dev/null read and written at once are two streams; any
// other file written while it is read feeds the run its own output.
bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && !S_ISCHR(a.st_mode);
}

// The mode a new file gets (mkostemp makes its file private).
mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// The rest of `fd` (a pipe, a terminal) copied into a nameless temporary
// file, at its start.
int CopiedToTemporary(int fd, const std::string& name) {
  Spool copy;
  if (!AppendRest(fd, copy)) throw SystemError(name, errno);
  return copy.Release();
}

}  // namespace

FileError SystemError(const std::string& name, int error) { return FileError{name, std::strerror(error)}; }

std::string TemporaryDirectory() {
  const char* dir = std::getenv("TMPDIR");
  return dir != nullptr && dir[0] != '\0' ? dir : "/tmp";
}

InputBytes OpenSiteFile(const std::string& name, int channel, bool copy_stream) {
  int fd = STDIN_FILENO;
  if (name != "-") {
    fd = textio::sys::Open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw SystemError(name, errno);
  }
  const auto close_own = [&] {
    if (fd != STDIN_FILENO) ::close(fd);
  };
  struct stat status;
  if (::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
    close_own();
    throw SystemError(name, EISDIR);
  }
  InputBytes bytes;
  try {
    if (!S_ISREG(status.st_mode) && copy_stream) {
      const int copy = CopiedToTemporary(fd, name);
      close_own();
      fd = copy;
    }
    if (S_ISREG(status.st_mode) || copy_stream) {
      bytes.start = ::lseek(fd, 0, SEEK_CUR);
      bytes.fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
      if (bytes.start < 0 || bytes.fd < 0) throw SystemError(name, errno);
    }
  } catch (...) {
    close_own();
    throw;
  }
  try {
    textio::OpenInputDescriptor(fd, name, channel);
  } catch (const textio::RunErrorRaised& error) {
    close_own();
    if (bytes.fd >= 0) ::close(bytes.fd);
    throw FileError{name, std::string(textio::ErrorMessage(error.number))};
  }
  return bytes;
}

std::optional<struct stat> InputFile(const std::string& name) {
  struct stat status;
  const int result = name == "-" ? ::fstat(STDIN_FILENO, &status) : ::stat(name.c_str(), &status);
  if (result != 0) return std::nullopt;
  return status;
}

Output::Output(std::string name, const std::optional<struct stat>& input)
    : name_(std::move(name)), input_(input) {
  if (name_ == "-") {
    struct stat status;
    if (input && ::fstat(STDOUT_FILENO, &status) == 0 && SameFile(status, *input)) throw OutputIsInput{};
    target_.placement = Placement::kStream;
    fd_ = STDOUT_FILENO;
    return;
  }
  target_ = ResolveOutputTarget(name_);
  if (input && target_.existing && SameFile(*target_.existing, *input)) {
    if (target_.fd >= 0) ::close(target_.fd);
    throw OutputIsInput{};
  }
  if (target_.placement == Placement::kStream) {
    fd_ = target_.fd;
    return;
  }
  MakeTemporary();
}

// The temporary beside the file, so the rename stays in one file system; for
// a file copied back, in the temporary directory when its own directory
// takes no new file.
void Output::MakeTemporary() {
  std::string pattern = DirectoryOf(target_.path) + "/.sitehull-XXXXXX";
  fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd_ < 0 && (errno == EACCES || errno == EPERM) && target_.existing) {
    // A file the user may write in a directory where they may not create
    // one: written over in place, as the shell's > would.
    if (target_.placement == Placement::kReplace) {
      target_.fd = textio::sys::Open(target_.path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
      if (target_.fd < 0) throw SystemError(name_, errno);
      target_.placement = Placement::kCopyBack;
    }
    pattern = TemporaryDirectory() + "/.sitehull-XXXXXX";
    fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
  }
  if (fd_ < 0) {
    const int error = errno;
    if (target_.fd >= 0) ::close(target_.fd);
    throw SystemError(name_, error);
  }
  temporary_ = pattern;
  removal_.Arm(temporary_);
  if (target_.placement != Placement::kReplace) return;
  if (!target_.existing) {
    ::fchmod(fd_, NewFileMode());
    return;
  }
  // The old file's owner and group where the user may set them (root may;
  // another user may give a group of their own), then its mode.
  const struct stat& old = *target_.existing;
  if (::fchown(fd_, old.st_uid, old.st_gid) != 0 && ::fchown(fd_, static_cast<uid_t>(-1), old.st_gid) != 0) {
    // Neither: the file keeps the user's own owner and group.
  }
  ::fchmod(fd_, old.st_mode & 07777);
}

void Output::RemoveTemporary() {
  if (temporary_.empty()) return;
  removal_.Disarm();
  ::unlink(temporary_.c_str());
  temporary_.clear();
}

Output::~Output() {
  if (!temporary_.empty()) {
    ::close(fd_);
    RemoveTemporary();
  } else if (fd_ > STDERR_FILENO) {
    ::close(fd_);
  }
  if (target_.fd >= 0 && target_.fd != fd_) ::close(target_.fd);
}

void Output::Flush() {
  std::string_view rest = text_;
  if (!textio::sys::WriteAll(fd_, rest)) throw SystemError(name_, errno);
  text_.clear();
}

// The temporary's bytes over the file's own, then the file cut to their
// length: the file keeps its inode, so every hard link sees the new text.
void Output::CopyBack() {
  if (::lseek(fd_, 0, SEEK_SET) != 0 || ::lseek(target_.fd, 0, SEEK_SET) != 0) {
    throw SystemError(name_, errno);
  }
  std::string block(1 << 16, '\0');
  off_t length = 0;
  for (;;) {
    const ssize_t n = textio::sys::Read(fd_, block.data(), block.size());
    if (n < 0) throw SystemError(name_, errno);
    if (n == 0) break;
    std::string_view rest(block.data(), static_cast<std::size_t>(n));
    if (!textio::sys::WriteAll(target_.fd, rest)) throw SystemError(name_, errno);
    length += n;
  }
  if (::ftruncate(target_.fd, length) != 0 || ::fsync(target_.fd) != 0) throw SystemError(name_, errno);
}

void Output::Finish() {
  if (finished_) return;
  Flush();
  finished_ = true;
  // Nothing more is written: the buffer goes too, so that the many pages
  // of a picture, finished one by one, hold no memory until they are put
  // in place.
  std::string().swap(text_);
  switch (target_.placement) {
    case Placement::kStream:
      if (fd_ > STDERR_FILENO) {
        const int closed = ::close(fd_);
        fd_ = target_.fd = -1;
        if (closed != 0) throw SystemError(name_, errno);
      }
      return;
    case Placement::kCopyBack:
      return;  // the temporary stays open to be read back
    case Placement::kReplace:
      break;
  }
  const int synced = ::fsync(fd_);
  const int closed = ::close(fd_);
  fd_ = -1;
  if (synced != 0 || closed != 0) throw SystemError(name_, errno);
}

void Output::Commit() {
  Finish();
  if (target_.placement == Placement::kStream) return;
  // A stop that came during the run leaves the old file as it was.
  textio::LeaveRunIfStopped();
  if (target_.placement == Placement::kCopyBack) {
    CopyBack();
  } else if (::rename(temporary_.c_str(), target_.path.c_str()) != 0) {
    throw SystemError(name_, errno);
  } else {
    removal_.Disarm();
    temporary_.clear();
  }
}

}  // namespace sitehull
