#include "sitehull/output_target.hpp"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <string_view>

#include "sitehull/files.hpp"
#include "textio/run/syscall.hpp"

namespace sitehull {
namespace {

constexpr int kMostLinks = 40;  // as the kernel follows at most

// The descriptor N of this process that `path` names as /dev/fd/N or
// /proc/self/fd/N (also /proc/thread-self/fd/N and /proc/PID/fd/N with our
// own PID), or -1. Written through the descriptor itself, it keeps its own
// offset and append mode, as the shell's redirection set them.
int OwnDescriptor(std::string_view path) {
  const std::string own = "/proc/" + std::to_string(::getpid()) + "/fd/";
  for (const std::string_view prefix : {std::string_view("/dev/fd/"), std::string_view("/proc/self/fd/"),
                                        std::string_view("/proc/thread-self/fd/"), std::string_view(own)}) {
    if (!path.starts_with(prefix)) continue;
    const std::string_view digits = path.substr(prefix.size());
    int fd = -1;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), fd);
    if (error == std::errc() && end == digits.data() + digits.size() && !digits.empty()) return fd;
  }
  return -1;
}

bool OnProcFs(const std::string& path) {
  struct statfs fs;
  return ::statfs(path.c_str(), &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
}

// The target of the symbolic link `path`, as a path to open from here.
std::string LinkTarget(const std::string& name, const std::string& path) {
  std::string target(256, '\0');
  for (;;) {
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length < 0) throw SystemError(name, errno);
    if (static_cast<std::size_t>(length) < target.size()) {
      target.resize(static_cast<std::size_t>(length));
      break;
    }
    target.resize(target.size() * 2);
  }
  if (target.starts_with('/')) return target;
  return DirectoryOf(path) + "/" + target;
}

OutputTarget Stream(const std::string& name, int fd) {
  if (fd < 0) throw SystemError(name, errno);
  struct stat status;
  if (::fstat(fd, &status) != 0) throw SystemError(name, errno);
  return OutputTarget{Placement::kStream, "", fd, status};
}

// Descriptor `fd` of this process, if it is open for writing: a copy of it.
OutputTarget OwnStream(const std::string& name, int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0) throw SystemError(name, EBADF);
  if ((flags & O_ACCMODE) == O_RDONLY) throw SystemError(name, EBADF);
  return Stream(name, ::fcntl(fd, F_DUPFD_CLOEXEC, 3));
}

}  // namespace

std::string DirectoryOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

OutputTarget ResolveOutputTarget(const std::string& name) {
  std::string path = name;
  struct stat status;
  for (int links = 0;; ++links) {
    if (const int fd = OwnDescriptor(path); fd >= 0) return OwnStream(name, fd);
    if (::lstat(path.c_str(), &status) != 0) {
      // A name that does not exist yet (or a link to one) is a new file.
      if (errno == ENOENT) return OutputTarget{Placement::kReplace, path, -1, std::nullopt};
      throw SystemError(name, errno);
    }
    if (!S_ISLNK(status.st_mode)) break;
    // The links of /proc name open files, pipes and sockets of their own
    // kind: opened, not read.
    if (OnProcFs(DirectoryOf(path))) {
      return Stream(name, textio::sys::Open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
    }
    if (links == kMostLinks) throw SystemError(name, ELOOP);
    path = LinkTarget(name, path);
  }
  if (S_ISDIR(status.st_mode)) throw SystemError(name, EISDIR);
  if (!S_ISREG(status.st_mode) || OnProcFs(path)) {
    return Stream(name, textio::sys::Open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
  }
  // The system decides whether the user may write the file (a read-only
  // file, a read-only mount, a program running); the file stays as it is.
  const int fd = textio::sys::Open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) throw SystemError(name, errno);
  if (status.st_nlink > 1) return OutputTarget{Placement::kCopyBack, path, fd, status};
  ::close(fd);
  return OutputTarget{Placement::kReplace, path, -1, status};
}

}  // namespace sitehull
