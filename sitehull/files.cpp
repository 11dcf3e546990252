#include "sitehull/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "textio/run/runerror.hpp"
#include "textio/run/syscall.hpp"
#include "textio/files/files.hpp"

namespace sitehull {
namespace {

FileError SystemError(const std::string& name, int error) {
  return FileError{name, std::strerror(error)};
}

std::string DirectoryOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

void OpenSiteFile(const std::string& name, int channel) {
  int fd = STDIN_FILENO;
  if (name != "-") {
    fd = textio::sys::Open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw SystemError(name, errno);
  }
  struct stat status;
  if (::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
    if (fd != STDIN_FILENO) ::close(fd);
    throw SystemError(name, EISDIR);
  }
  try {
    textio::OpenInputDescriptor(fd, name, channel);
  } catch (const textio::RunErrorRaised& error) {
    if (fd != STDIN_FILENO) ::close(fd);
    throw FileError{name, std::string(textio::ErrorMessage(error.number))};
  }
}

Output::Output(std::string name) : name_(std::move(name)) {
  if (name_ == "-") {
    fd_ = STDOUT_FILENO;
    return;
  }
  struct stat status;
  if (::stat(name_.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
    fd_ = ::open(name_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd_ < 0) throw SystemError(name_, errno);
    return;
  }
  std::string pattern = DirectoryOf(name_) + "/.sitehull-XXXXXX";
  fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd_ < 0) throw SystemError(name_, errno);
  temporary_ = pattern;
  // The permissions a new file would get (mkostemp makes it private).
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd_, 0666 & ~mask);
}

Output::~Output() {
  if (fd_ > STDERR_FILENO) ::close(fd_);
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

void Output::Flush() {
  if (!textio::sys::WriteAll(fd_, text_)) throw SystemError(name_, errno);
  text_.clear();
}

void Output::Finish() {
  Flush();
  if (fd_ <= STDERR_FILENO) return;
  const int closed = (temporary_.empty() || ::fsync(fd_) == 0) ? ::close(fd_) : -1;
  const int error = errno;
  if (closed != 0 && fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (closed != 0) {
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
    throw SystemError(name_, error);
  }
}

void Output::Commit() {
  Finish();
  if (temporary_.empty()) return;
  if (::rename(temporary_.c_str(), name_.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary_.c_str());
    temporary_.clear();
    throw SystemError(name_, error);
  }
  temporary_.clear();
}

}  // namespace sitehull
