#pragma once
// A built program on a pseudo-terminal that the test itself plays: the test
// holds the master side, reads what the program draws as it comes (as
// slowly as it likes), and answers or types at moments of its choosing.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/terminal_child.hpp"
#include "tests/run_program.hpp"

namespace testing_support {

class PtyProgram {
 public:
  using Clock = std::chrono::steady_clock;

  // Starts `program` with `args` in `dir` on a terminal of 80 by 25 that is
  // its controlling terminal and its three standard streams (the benchmarks'
  // terminal child); `term` is its TERM, `speed` the terminal's line speed
  // (a termios constant).
  PtyProgram(const std::string& program, const std::vector<std::string>& args,
             const std::filesystem::path& dir, const std::string& term = "xterm",
             speed_t speed = B38400) {
    const bench::TerminalChild child = bench::ForkOnTerminal(speed);
    pid_ = child.pid;
    master_ = child.master;
    if (pid_ != 0) return;
    ::setenv("TERM", term.c_str(), 1);
    if (::chdir(dir.c_str()) != 0) ::_exit(125);
    ExecProgram(program, args);
  }
  ~PtyProgram() {
    if (pid_ > 0 && status_ < 0) {
      ::kill(pid_, SIGKILL);
      Wait();
    }
    if (master_ >= 0) ::close(master_);
  }
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;

  bool Started() const { return pid_ > 0; }

  // Reads at most `limit` bytes of what the program drew, waiting up to
  // `wait`; appends them to Output(). False once the terminal is closed
  // (the program ended and everything it drew was read).
  bool Read(std::size_t limit, std::chrono::milliseconds wait) {
    pollfd in{master_, POLLIN, 0};
    const int ready = ::poll(&in, 1, static_cast<int>(wait.count()));
    if (ready < 0) return errno == EINTR;
    if (ready == 0) return true;
    std::vector<char> bytes(limit);
    const ssize_t n = ::read(master_, bytes.data(), limit);
    if (n <= 0) return n < 0 && (errno == EINTR || errno == EAGAIN);
    output_.append(bytes.data(), static_cast<std::size_t>(n));
    last_byte_ = Clock::now();
    return true;
  }

  // Reads until Output() holds `text` (from `from` on) or `wait` passes.
  bool ReadUntil(const std::string& text, std::chrono::milliseconds wait, std::size_t from = 0) {
    const auto deadline = Clock::now() + wait;
    while (output_.find(text, from) == std::string::npos) {
      if (Clock::now() > deadline || !Read(4096, std::chrono::milliseconds(20))) {
        return output_.find(text, from) != std::string::npos;
      }
    }
    return true;
  }

  // Reads everything until the terminal closes, or `wait` passes.
  bool ReadToEnd(std::chrono::milliseconds wait) {
    const auto deadline = Clock::now() + wait;
    while (Clock::now() < deadline) {
      if (!Read(4096, std::chrono::milliseconds(20))) return true;
    }
    return false;
  }

  void Type(const std::string& bytes) const {
    [[maybe_unused]] const ssize_t n = ::write(master_, bytes.data(), bytes.size());
  }

  // The exit status once the program has ended (128 + signal for a signal),
  // else -1; records the moment it was first seen ended.
  int Poll() {
    if (status_ >= 0 || pid_ <= 0) return status_;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) != pid_) return -1;
    ended_ = Clock::now();
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return status_;
  }
  int Wait() {
    while (Poll() < 0) ::usleep(1000);
    return status_;
  }

  const std::string& Output() const { return output_; }
  Clock::time_point LastByte() const { return last_byte_; }
  Clock::time_point Ended() const { return ended_; }

 private:
  int master_ = -1;
  pid_t pid_ = -1;
  int status_ = -1;
  std::string output_;
  Clock::time_point last_byte_{};
  Clock::time_point ended_{};
};

}  // namespace testing_support
