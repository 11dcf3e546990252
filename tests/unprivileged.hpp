#pragma once
// Runs a piece of a test in a child process as an unprivileged user: the
// tests run as root in CI, where no permission would ever refuse anything.
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

// Drops to the user nobody (group nogroup, no supplementary groups) when
// running as root; as another user, stays that user. False when it cannot.
inline bool DropToUnprivileged() {
  if (::geteuid() != 0) return true;
  const passwd* nobody = ::getpwnam("nobody");
  if (nobody == nullptr) return false;
  const group* nogroup = ::getgrnam("nogroup");
  const gid_t gid = nogroup != nullptr ? nogroup->gr_gid : nobody->pw_gid;
  return ::setgroups(0, nullptr) == 0 && ::setgid(gid) == 0 && ::setuid(nobody->pw_uid) == 0 &&
         ::geteuid() != 0;
}

// The value 0..254 that `action` returns, computed in a child process run as
// an unprivileged user; 255 when the child could not drop its rights, -1 when
// it did not end normally.
template <class Action>
int AsUnprivileged(Action&& action) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (!DropToUnprivileged()) ::_exit(255);
    ::_exit(static_cast<int>(action()) & 0xFF);
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace testing_support
