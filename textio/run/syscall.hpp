#pragma once
// The system calls of a run that a stop signal (stopsignal.hpp) may
// interrupt: reading, writing a whole text, opening, waiting, and any other
// call through Call.
//
// One rule for a call that a signal interrupted (EINTR): it is made again,
// unless a stop was requested. Then, during the run, the run is left at once
// (RunStopped, through its end-of-run actions); once the run is ending, the
// call is given up and fails with EINTR, so that the end waits for nothing
// that may never come. Every other outcome is the call's own (-1 and errno
// for a failure). A stop that came before a read starts also leaves the run:
// a reader that never waits (a file of endless bytes) still sees it between
// its reads.
#include <poll.h>
#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <string_view>

namespace textio::sys {

// The rule for a call that EINTR interrupted: during the run a requested
// stop leaves the run from here (RunStopped); otherwise true to give the call
// up (the run is ending after a stop), false to make it again.
bool LeaveOrGiveUpOnStop();

// Makes `call()` (a system call that returns -1 and sets errno on failure)
// under the rule above.
template <typename SystemCall>
auto Call(SystemCall call) -> decltype(call()) {
  for (;;) {
    const auto result = call();
    if (result != -1 || errno != EINTR || LeaveOrGiveUpOnStop()) return result;
  }
}

ssize_t Read(int fd, void* buffer, std::size_t size);
int Open(const char* path, int flags, mode_t mode = 0);

// Writes all of `rest`, taking what is written off its front: true when all
// was written; false with errno when a write failed (a write that takes
// nothing is ENOSPC) or was given up at the run's end. A descriptor that does
// not wait (O_NONBLOCK) and takes nothing is waited for, 100 ms at a time;
// a stop is then a call that it broke off, so that a stopped run's last
// write never waits. After RunStopped `rest` holds what was not written.
bool WriteAll(int fd, std::string_view& rest);
inline bool WriteAll(int fd, std::string_view&& text) { return WriteAll(fd, text); }

// How a wait for one descriptor ended.
enum class Waited {
  kReady,     // `events` happened (or an error condition on the descriptor)
  kTimedOut,  // the time passed
  kSignal,    // another signal broke the wait off: the caller may have
              // something to do for it (a repaint) before it waits again
  kFailed,    // the wait failed, or was given up at the run's end
};
// Waits up to `timeout_ms` (-1 without a limit) for `events` on `fd`.
Waited Wait(int fd, short events, int timeout_ms);

}  // namespace textio::sys
