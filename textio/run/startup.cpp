#include "textio/run/startup.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "textio/run/signal_actions.hpp"

namespace textio {
namespace {

constexpr int kStandardDescriptors[] = {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO};
constexpr int kIgnoredSignals[] = {SIGPIPE, SIGXFSZ};

bool IsClosed(int fd) { return ::fcntl(fd, F_GETFD) < 0 && errno == EBADF; }

// The lowest free number is the one open() returns: reopening the closed
// ones in ascending order puts /dev/null on exactly those.
void OpenOnDevNull(int fd) {
  const int opened = ::open("/dev/null", O_RDWR);
  if (opened >= 0 && opened != fd) {
    ::dup2(opened, fd);
    ::close(opened);
  }
}

}  // namespace

void DefendProcessBoundary() {
  for (int fd : kStandardDescriptors) {
    if (IsClosed(fd)) OpenOnDevNull(fd);
  }
  for (int signal_number : kIgnoredSignals) SetSignalAction(signal_number, SIG_IGN);
}

}  // namespace textio
