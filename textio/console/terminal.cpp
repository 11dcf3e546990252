#include "textio/console/terminal.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>

// Control sequences sent to the terminal (VT100 / ECMA-48, as few as
// possible; the screen view composes them):
//   ESC [ row ; col H   cursor to a place       ESC [ H ESC [ 2 J   clear all
//   ESC [ n A / B / C   cursor up, down, right  ESC [ K             erase to end of row
//   ESC [ ? 25 l / h    hide / show the cursor  CR, LF, BEL
// Text is UTF-8 through the PC character set. No alternate screen, no scroll
// region, no colours: the terminal keeps what was drawn when the run ends.

namespace textio {
namespace {

constexpr int kEscapeTimeoutMs = 60;             // a lone Esc is followed by nothing this long
constexpr std::int64_t kFrameNs = 30'000'000;    // at most one drawing per 30 ms of work
constexpr std::size_t kBufferLimit = 64 * 1024;  // ... unless this much is waiting

// Shared with the signal handlers, which use only these values and
// async-signal-safe calls (tcsetattr, write, sigaction, raise).
int g_fd = -1;
termios g_own_modes;      // the terminal's modes before the program took it
termios g_program_modes;  // no echo, no line editing, signals on
termios g_key_modes;      // the same with the signal keys delivered as keys
volatile std::sig_atomic_t g_taken = 0;
volatile std::sig_atomic_t g_use_keys = 0;
volatile std::sig_atomic_t g_resized = 0;
volatile std::sig_atomic_t g_continued = 0;

void ApplyProgramModes() {
  ::tcsetattr(g_fd, TCSANOW, g_use_keys ? &g_key_modes : &g_program_modes);
}

void GiveModes() {
  if (!g_taken) return;
  ::tcsetattr(g_fd, TCSANOW, &g_own_modes);
  constexpr char kShow[] = "\x1b[?25h";
  [[maybe_unused]] const ssize_t n = ::write(g_fd, kShow, sizeof kShow - 1);
}

void SetDefault(int signal_number) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal_number, &action, nullptr);
}

void Unblock(int signal_number) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal_number);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

// Restores the terminal, then dies by the same signal.
void OnEndSignal(int signal_number) {
  GiveModes();
  g_taken = 0;
  SetDefault(signal_number);
  ::raise(signal_number);
  Unblock(signal_number);
}

void Install(int signal_number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(signal_number, &action, nullptr);
}

// Gives the terminal back and stops; continues here after SIGCONT, whose
// handler takes the terminal again.
void OnStop(int) {
  const int saved_errno = errno;
  GiveModes();
  SetDefault(SIGTSTP);
  ::raise(SIGTSTP);
  Unblock(SIGTSTP);  // the process stops here
  Install(SIGTSTP, OnStop);
  errno = saved_errno;
}

void OnContinue(int) {
  const int saved_errno = errno;
  if (g_taken) ApplyProgramModes();
  g_continued = 1;
  errno = saved_errno;
}

void OnResize(int) { g_resized = 1; }

struct OwnSignal {
  int number;
  void (*handler)(int);
  bool keep_ignored;  // a signal the program was started with ignored stays so
};
constexpr OwnSignal kOwnSignals[] = {
    {SIGINT, OnEndSignal, true},  {SIGTERM, OnEndSignal, true},  {SIGHUP, OnEndSignal, true},
    {SIGQUIT, OnEndSignal, true}, {SIGABRT, OnEndSignal, true},  {SIGPIPE, OnEndSignal, true},
    {SIGTSTP, OnStop, true},      {SIGCONT, OnContinue, false},  {SIGWINCH, OnResize, false},
};
constexpr int kSignalCount = sizeof kOwnSignals / sizeof kOwnSignals[0];
struct sigaction g_previous[kSignalCount];
bool g_installed[kSignalCount];

void InstallHandlers() {
  for (int i = 0; i < kSignalCount; ++i) {
    const OwnSignal& own = kOwnSignals[i];
    ::sigaction(own.number, nullptr, &g_previous[i]);
    g_installed[i] = !(own.keep_ignored && g_previous[i].sa_handler == SIG_IGN);
    if (g_installed[i]) Install(own.number, own.handler);
  }
}

void RestoreHandlers() {
  for (int i = 0; i < kSignalCount; ++i) {
    if (g_installed[i]) ::sigaction(kOwnSignals[i].number, &g_previous[i], nullptr);
    g_installed[i] = false;
  }
}

void GiveBackAtExit() {
  GiveModes();
  g_taken = 0;
}

std::int64_t NowNs() {
  timespec now;
  ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

}  // namespace

bool Terminal::Open() {
  if (fd_ >= 0) return true;
  const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  if (!::isatty(fd)) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  g_fd = fd;
  winsize size{};
  if (::ioctl(fd_, TIOCGWINSZ, &size) == 0) view_.SetSize(size.ws_row, size.ws_col);
  std::atexit(GiveBackAtExit);
  return true;
}

void Terminal::Take() {
  if (fd_ < 0 || g_taken) return;
  termios own;
  if (::tcgetattr(fd_, &own) != 0) return;
  g_own_modes = own;
  g_program_modes = own;
  g_program_modes.c_iflag &= ~(IXON | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | INPCK);
  g_program_modes.c_lflag &= ~(ECHO | ICANON | IEXTEN);
  g_program_modes.c_cc[VMIN] = 1;
  g_program_modes.c_cc[VTIME] = 0;
  g_key_modes = g_program_modes;
  g_key_modes.c_lflag &= ~ISIG;
  // Handlers first: from the moment the modes change, every way out restores them.
  g_taken = 1;
  InstallHandlers();
  ApplyProgramModes();
}

void Terminal::Release() {
  Flush();
  if (!g_taken) return;
  GiveModes();
  g_taken = 0;
  RestoreHandlers();
}

void Terminal::UseKeys(bool on) {
  g_use_keys = on ? 1 : 0;
  if (fd_ >= 0 && g_taken) ApplyProgramModes();
}

void Terminal::Bell() {
  if (fd_ >= 0) buffer_ += '\a';
}

void Terminal::Changed() {
  if (fd_ < 0) return;
  // In line mode every scroll is composed at once (into the buffer, not yet
  // written): rows that scroll out of the model undrawn would be missing
  // from the terminal's scrollback.
  if (view_.LineMode() && view_.PendingScrolls(screen_) > 0) view_.Update(screen_, buffer_);
  // The clock is read on the first change after a drawing, then on every
  // 8th: a program that redraws a few lines per record pays almost nothing.
  if ((++changes_ & 7) != 1) return;
  if (NowNs() - last_flush_ns_ >= kFrameNs || buffer_.size() >= kBufferLimit) Flush();
}

void Terminal::Flush() {
  if (fd_ < 0) return;
  if (g_resized) {
    g_resized = 0;
    winsize size{};
    if (::ioctl(fd_, TIOCGWINSZ, &size) == 0) view_.SetSize(size.ws_row, size.ws_col);
    view_.Invalidate();
  }
  if (g_continued) {
    g_continued = 0;
    view_.Invalidate();
  }
  view_.Update(screen_, buffer_);
  if (!buffer_.empty()) {
    Take();
    WriteAll(buffer_);
    buffer_.clear();
  }
  last_flush_ns_ = NowNs();
  changes_ = 0;
}

void Terminal::WriteAll(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EAGAIN) {
      pollfd out{fd_, POLLOUT, 0};
      ::poll(&out, 1, 100);
    } else if (!(n < 0 && errno == EINTR)) {
      return;  // the terminal is gone: nothing more can be shown
    }
  }
}

Key Terminal::ReadKey() {
  if (fd_ < 0) return kNoKey;
  Take();
  for (;;) {
    if (!keys_.empty()) {
      const Key key = keys_.front();
      keys_.pop_front();
      return key;
    }
    pollfd in{fd_, POLLIN, 0};
    int ready = ::poll(&in, 1, 0);
    if (ready == 0) {
      Flush();  // about to wait: show everything first
      ready = ::poll(&in, 1, decoder_.Pending() ? kEscapeTimeoutMs : -1);
    }
    if (ready < 0) {
      if (errno == EINTR) continue;  // a signal: the next turn repaints if needed
      return kNoKey;
    }
    if (ready == 0) {
      std::vector<Key> keys;
      decoder_.Timeout(keys);
      keys_.insert(keys_.end(), keys.begin(), keys.end());
      continue;
    }
    unsigned char bytes[64];
    const ssize_t n = ::read(fd_, bytes, sizeof bytes);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return kNoKey;
    std::vector<Key> keys;
    for (ssize_t i = 0; i < n; ++i) decoder_.Feed(bytes[i], keys);
    keys_.insert(keys_.end(), keys.begin(), keys.end());
  }
}

void Terminal::DiscardPendingKeys() {
  if (fd_ < 0) return;
  ::tcflush(fd_, TCIFLUSH);
  keys_.clear();
  decoder_.Reset();
}

}  // namespace textio
