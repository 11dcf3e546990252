#pragma once
// A child process with the console as a user has it: a pseudo-terminal of
// 80 by 25 that is its controlling terminal and its standard input, output
// and error. The parent holds the master and must read everything the child
// draws, or the child waits on a full terminal.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <string>

namespace bench {

struct TerminalChild {
  pid_t pid = -1;   // 0 in the child; -1 when the terminal or the fork failed
  int master = -1;  // in the parent: the terminal's master side
};

// Forks like fork(): the child returns with pid 0 in a session of its own on
// the terminal's slave (whose line speed is `speed`); the parent gets the
// child's pid and the master.
inline TerminalChild ForkOnTerminal(speed_t speed = B38400) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0) return {};
  if (::grantpt(master) != 0 || ::unlockpt(master) != 0) {
    ::close(master);
    return {};
  }
  const std::string slave_name = ::ptsname(master);
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  ::ioctl(master, TIOCSWINSZ, &size);

  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setsid();
    const int slave = ::open(slave_name.c_str(), O_RDWR);
    if (slave < 0 || ::ioctl(slave, TIOCSCTTY, 0) != 0) ::_exit(125);
    termios modes;
    ::tcgetattr(slave, &modes);
    ::cfsetospeed(&modes, speed);
    ::tcsetattr(slave, TCSANOW, &modes);
    ::close(master);
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) ::dup2(slave, fd);
    if (slave > STDERR_FILENO) ::close(slave);
    return {.pid = 0};
  }
  if (pid < 0) {
    ::close(master);
    return {};
  }
  return {.pid = pid, .master = master};
}

}  // namespace bench
