#include "textio/run/syscall.hpp"

#include <fcntl.h>
#include <unistd.h>

#include "textio/run/stopsignal.hpp"

namespace textio::sys {
namespace {

// How long a full descriptor that does not wait is waited for before it is
// asked again (a signal that came just before the wait began is seen then).
constexpr int kFullWaitMs = 100;

}  // namespace

bool LeaveOrGiveUpOnStop() {
  LeaveRunIfStopped();
  return StopRequested();
}

ssize_t Read(int fd, void* buffer, std::size_t size) {
  LeaveRunIfStopped();
  return Call([&] { return ::read(fd, buffer, size); });
}

int Open(const char* path, int flags, mode_t mode) {
  return Call([&] { return ::open(path, flags, mode); });
}

bool WriteAll(int fd, std::string_view& rest) {
  while (!rest.empty()) {
    const ssize_t n = ::write(fd, rest.data(), rest.size());
    if (n > 0) {
      rest.remove_prefix(static_cast<std::size_t>(n));
    } else if (n == 0) {
      errno = ENOSPC;
      return false;
    } else if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) {
      const int reason = errno;
      if (LeaveOrGiveUpOnStop()) {
        errno = reason;
        return false;
      }
      if (reason != EINTR) Wait(fd, POLLOUT, kFullWaitMs);
    } else {
      return false;
    }
  }
  return true;
}

Waited Wait(int fd, short events, int timeout_ms) {
  pollfd one{fd, events, 0};
  const int ready = ::poll(&one, 1, timeout_ms);
  if (ready > 0) return Waited::kReady;
  if (ready == 0) return Waited::kTimedOut;
  if (errno != EINTR) return Waited::kFailed;
  return LeaveOrGiveUpOnStop() ? Waited::kFailed : Waited::kSignal;
}

}  // namespace textio::sys
