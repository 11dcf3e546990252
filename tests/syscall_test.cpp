// The rule for a system call that a signal interrupted: made again without a
// stop; with one, the run is left during the run and the call given up at
// its end. Signals are raised in the test's own process: SIGTERM is the stop,
// SIGUSR1 (a handler that only returns) any other signal.
#include "textio/run/syscall.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "textio/run/signal_actions.hpp"
#include "textio/run/stopsignal.hpp"

namespace textio {
namespace {

using namespace std::chrono_literals;

void Ignore(int) {}

class SysCallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetStopState();
    InstallStopSignals();
    SetSignalAction(SIGUSR1, Ignore);  // no SA_RESTART: a blocked call returns EINTR
    ASSERT_EQ(::pipe(fds_), 0);
  }
  void TearDown() override {
    ::close(fds_[0]);
    ::close(fds_[1]);
    ResetStopState();
    SetSignalAction(SIGUSR1, SIG_DFL);
  }
  // Sends `signal_number` to this thread (the one blocked in a call) after a
  // while, from another thread.
  std::thread SignalLater(int signal_number) {
    const pthread_t blocked = ::pthread_self();
    return std::thread([=] {
      std::this_thread::sleep_for(50ms);
      ::pthread_kill(blocked, signal_number);
    });
  }
  void FillPipe() {
    ::fcntl(fds_[1], F_SETFL, ::fcntl(fds_[1], F_GETFL) | O_NONBLOCK);
    const std::string block(4096, 'x');
    while (::write(fds_[1], block.data(), block.size()) > 0) {
    }
  }
  int fds_[2] = {-1, -1};
};

TEST_F(SysCallTest, AnInterruptedReadIsMadeAgainWithoutAStop) {
  std::thread other = SignalLater(SIGUSR1);
  std::thread writer([&] {
    std::this_thread::sleep_for(150ms);
    [[maybe_unused]] const ssize_t n = ::write(fds_[1], "ab", 2);
  });
  char bytes[8];
  EXPECT_EQ(sys::Read(fds_[0], bytes, sizeof bytes), 2);
  other.join();
  writer.join();
}

TEST_F(SysCallTest, AStopDuringTheRunLeavesABlockedRead) {
  std::thread stop = SignalLater(SIGTERM);
  char byte;
  EXPECT_THROW(sys::Read(fds_[0], &byte, 1), RunStopped);
  stop.join();
  // A read that would not wait at all sees the stop before it starts.
  ASSERT_EQ(::write(fds_[1], "a", 1), 1);
  EXPECT_THROW(sys::Read(fds_[0], &byte, 1), RunStopped);
}

TEST_F(SysCallTest, AtTheRunsEndAStopGivesTheCallUp) {
  BeginRunEnd();
  std::thread stop = SignalLater(SIGTERM);
  char byte;
  errno = 0;
  EXPECT_EQ(sys::Read(fds_[0], &byte, 1), -1);
  EXPECT_EQ(errno, EINTR);
  stop.join();
  EXPECT_EQ(sys::Wait(fds_[0], POLLIN, 0), sys::Waited::kTimedOut);
}

TEST_F(SysCallTest, AWaitEndsAtAnySignal) {
  std::thread other = SignalLater(SIGUSR1);
  EXPECT_EQ(sys::Wait(fds_[0], POLLIN, -1), sys::Waited::kSignal);
  other.join();
  std::thread stop = SignalLater(SIGTERM);
  EXPECT_THROW(sys::Wait(fds_[0], POLLIN, -1), RunStopped);
  stop.join();
}

// A full pipe that does not wait is waited for until it takes the rest; a
// stopped run's end gives up at once, with the rest kept.
TEST_F(SysCallTest, WriteAllWaitsForRoomUnlessTheRunIsEndingAfterAStop) {
  FillPipe();
  std::thread reader([&] {
    std::this_thread::sleep_for(150ms);
    char sink[1 << 16];
    while (::read(fds_[0], sink, sizeof sink) == static_cast<ssize_t>(sizeof sink)) {
    }
  });
  std::string_view text = "a whole line\r\n";
  EXPECT_TRUE(sys::WriteAll(fds_[1], text));
  EXPECT_TRUE(text.empty());
  reader.join();

  FillPipe();
  ::raise(SIGTERM);
  BeginRunEnd();
  text = "never written\r\n";  // nobody reads: waiting would never end
  EXPECT_FALSE(sys::WriteAll(fds_[1], text));
  EXPECT_EQ(text, "never written\r\n");
}

}  // namespace
}  // namespace textio
