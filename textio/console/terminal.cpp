#include "textio/console/terminal.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "textio/run/signal_actions.hpp"
#include "textio/run/stopsignal.hpp"
#include "textio/run/syscall.hpp"

// Control sequences sent to the terminal (VT100 / ECMA-48, as few as
// possible; the screen view composes them):
//   ESC [ row ; col H   cursor to a place       ESC [ H ESC [ 2 J   clear all
//   ESC [ n A / B / C   cursor up, down, right  ESC [ K             erase to end of row
//   ESC [ ? 25 l / h    hide / show the cursor  CR, LF, BEL
//   ESC [ 6 n           where is the cursor?    (answer: ESC [ row ; col R)
// Text is UTF-8 through the PC character set. No alternate screen, no scroll
// region, no colours: the terminal keeps what was drawn when the run ends.

namespace textio {
namespace {

constexpr int kEscapeTimeoutMs = 60;             // a lone Esc is followed by nothing this long
constexpr std::int64_t kFrameNs = 30'000'000;    // at most one drawing per 30 ms of work
constexpr std::size_t kBufferLimit = 64 * 1024;  // ... unless this much is waiting
constexpr int kAnswerTimeoutMs = 250;            // a terminal that answers does so at once

// Shared with the signal handlers, which use only these values and
// async-signal-safe calls (tcgetattr, tcsetattr, tcgetpgrp, write,
// sigaction, sigprocmask, raise).
int g_fd = -1;
termios g_own_modes;      // the terminal's modes before the program took it
termios g_program_modes;  // no echo, no line editing, signals on
termios g_key_modes;      // the same with the signal keys delivered as keys
volatile std::sig_atomic_t g_taken = 0;
volatile std::sig_atomic_t g_use_keys = 0;
volatile std::sig_atomic_t g_resized = 0;
volatile std::sig_atomic_t g_continued = 0;

// True unless the terminal is our controlling terminal and another process
// group (the shell, after a stop or for a background job) has it: then its
// modes are not ours to change, and trying would stop the process.
bool InForeground() {
  const pid_t group = ::tcgetpgrp(g_fd);
  return group < 0 || group == ::getpgrp();
}

bool ApplyProgramModes() {
  return ::tcsetattr(g_fd, TCSANOW, g_use_keys ? &g_key_modes : &g_program_modes) == 0;
}

bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_lflag == b.c_lflag && a.c_cc[VMIN] == b.c_cc[VMIN] &&
         a.c_cc[VTIME] == b.c_cc[VTIME];
}

// Gives the terminal its own modes back, if it still has ours: a shell that
// took the terminal meanwhile (when the process stopped) may have set modes
// of its own, which stay. SIGTTOU is blocked meanwhile, so that restoring
// from the background never stops the process.
void GiveModes() {
  if (!g_taken) return;
  termios now;
  if (::tcgetattr(g_fd, &now) != 0) return;
  if (!SameModes(now, g_program_modes) && !SameModes(now, g_key_modes)) return;
  sigset_t ttou, saved;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  ::sigprocmask(SIG_BLOCK, &ttou, &saved);
  ::tcsetattr(g_fd, TCSANOW, &g_own_modes);
  ::sigprocmask(SIG_SETMASK, &saved, nullptr);
  if (!InForeground()) return;
  constexpr char kShow[] = "\x1b[?25h";
  [[maybe_unused]] const ssize_t n = ::write(g_fd, kShow, sizeof kShow - 1);
}

// Restores the terminal, then dies by the same signal.
void OnEndSignal(int signal_number) {
  GiveModes();
  g_taken = 0;
  SetSignalAction(signal_number, SIG_DFL);
  ::raise(signal_number);
  UnblockSignal(signal_number);
}

void Install(int signal_number, void (*handler)(int)) { SetSignalAction(signal_number, handler, SA_RESTART); }

// Gives the terminal back and stops; continues here after SIGCONT, whose
// handler takes the terminal again.
void OnStop(int) {
  const int saved_errno = errno;
  GiveModes();
  SetSignalAction(SIGTSTP, SIG_DFL);
  ::raise(SIGTSTP);
  UnblockSignal(SIGTSTP);  // the process stops here
  Install(SIGTSTP, OnStop);
  errno = saved_errno;
}

void OnContinue(int) {
  const int saved_errno = errno;
  if (g_taken && InForeground()) ApplyProgramModes();
  g_continued = 1;
  errno = saved_errno;
}

void OnResize(int) { g_resized = 1; }

struct OwnSignal {
  int number;
  void (*handler)(int);
  bool keep_ignored;  // a signal the program was started with ignored stays so
};
// SIGINT, SIGTERM and SIGHUP are the run's own (stopsignal.hpp): the run
// ends through its end-of-run actions and Release.
constexpr OwnSignal kOwnSignals[] = {
    {SIGQUIT, OnEndSignal, true}, {SIGABRT, OnEndSignal, true},  {SIGPIPE, OnEndSignal, true},
    {SIGTSTP, OnStop, true},      {SIGCONT, OnContinue, false},  {SIGWINCH, OnResize, false},
};
constexpr int kSignalCount = sizeof kOwnSignals / sizeof kOwnSignals[0];
struct sigaction g_previous[kSignalCount];
bool g_installed[kSignalCount];
bool g_handlers = false;

void InstallHandlers() {
  if (g_handlers) return;
  g_handlers = true;
  for (int i = 0; i < kSignalCount; ++i) {
    const OwnSignal& own = kOwnSignals[i];
    ::sigaction(own.number, nullptr, &g_previous[i]);
    g_installed[i] = !(own.keep_ignored && g_previous[i].sa_handler == SIG_IGN);
    if (g_installed[i]) Install(own.number, own.handler);
  }
}

void RestoreHandlers() {
  g_handlers = false;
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

// Finds the answer ESC [ row ; column R among the bytes read (keys typed
// ahead may come before it) and takes it out.
bool FindCursorAnswer(std::string& input, int& row, int& column) {
  for (std::size_t at = input.find("\x1b["); at != std::string::npos;
       at = input.find("\x1b[", at + 1)) {
    std::size_t end = at + 2;
    while (end < input.size() && ((input[end] >= '0' && input[end] <= '9') || input[end] == ';')) {
      ++end;
    }
    if (end < input.size() && input[end] == 'R' &&
        std::sscanf(input.c_str() + at, "\x1b[%d;%dR", &row, &column) == 2) {
      input.erase(at, end + 1 - at);
      return true;
    }
  }
  return false;
}

// A terminal of our own (an open file of its own, so that its flags are
// ours): the controlling terminal, else the one that a standard stream is.
int OpenTerminal() {
  constexpr int kFlags = O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK;
  int fd = ::open("/dev/tty", kFlags);
  for (int stream : {STDIN_FILENO, STDOUT_FILENO}) {
    if (fd >= 0) break;
    if (!::isatty(stream)) continue;
    if (const char* name = ::ttyname(stream)) fd = ::open(name, kFlags);
  }
  if (fd >= 0 && !::isatty(fd)) {
    ::close(fd);
    fd = -1;
  }
  return fd;
}

}  // namespace

bool Terminal::Open() {
  if (fd_ >= 0) return true;
  // With both standard streams elsewhere the run needs no terminal, and
  // touching one would stop a background job.
  if (!::isatty(STDIN_FILENO) && !::isatty(STDOUT_FILENO)) return false;
  const int fd = OpenTerminal();
  if (fd < 0) return false;
  fd_ = fd;
  g_fd = fd;
  winsize size{};
  if (::ioctl(fd_, TIOCGWINSZ, &size) == 0) view_.SetSize(size.ws_row, size.ws_col);
  std::atexit(GiveBackAtExit);
  SetEmergencyRestore(GiveBackAtExit);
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
  // In the background this stops the process until the shell gives it the
  // terminal; a stop signal meanwhile breaks it off.
  if (!ApplyProgramModes()) g_taken = 0;
}

void Terminal::Release() {
  if (fd_ < 0) return;
  // In the background the shell has the terminal now: nothing is drawn there.
  if (InForeground()) {
    Flush();
    std::string out;
    view_.Leave(screen_, out);
    WriteAll(out);
  }
  GiveModes();
  buffer_.clear();
  if (!g_taken) return;
  g_taken = 0;
  RestoreHandlers();
}

void Terminal::UseKeys(bool on) {
  g_use_keys = on ? 1 : 0;
  if (fd_ >= 0 && g_taken && InForeground()) ApplyProgramModes();
}

int Terminal::StartLine() {
  if (fd_ < 0) return 1;
  Take();
  int row = 0;
  int column = 0;
  if (g_taken && AskCursor(row, column) && column <= Screen::kColumns) {
    view_.StartAt(column);
    return column;
  }
  view_.StartAt(0);
  return 1;
}

// Sends the cursor question and reads the answer; keys typed before it are
// kept for ReadKey.
bool Terminal::AskCursor(int& row, int& column) {
  WriteAll("\x1b[6n");
  std::string input;
  const std::int64_t deadline = NowNs() + kAnswerTimeoutMs * 1'000'000LL;
  for (;;) {
    if (FindCursorAnswer(input, row, column)) break;
    const std::int64_t left_ms = (deadline - NowNs()) / 1'000'000;
    const sys::Waited ready =
        left_ms > 0 ? sys::Wait(fd_, POLLIN, static_cast<int>(left_ms)) : sys::Waited::kTimedOut;
    if (ready == sys::Waited::kSignal) continue;
    unsigned char bytes[64];
    const ssize_t n = ready == sys::Waited::kReady ? sys::Read(fd_, bytes, sizeof bytes) : -1;
    if (n <= 0) {
      row = column = 0;
      break;
    }
    input.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(n));
  }
  std::vector<Key> keys;
  for (const char c : input) decoder_.Feed(static_cast<unsigned char>(c), keys);
  keys_.insert(keys_.end(), keys.begin(), keys.end());
  return row > 0 && column > 0;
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
    // Taken out of the buffer first: a stop while it is written drops it.
    sending_.swap(buffer_);
    buffer_.clear();
    WriteAll(sending_);
    sending_.clear();
  }
  last_flush_ns_ = NowNs();
  changes_ = 0;
}

void Terminal::WriteAll(const std::string& bytes) {
  // A terminal that takes nothing keeps the run waiting, unless a stop
  // signal came: during the run that ends it, during its end the rest is
  // given up. A terminal that is gone shows nothing more.
  sys::WriteAll(fd_, bytes);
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
    sys::Waited ready = sys::Wait(fd_, POLLIN, 0);
    if (ready == sys::Waited::kTimedOut) {
      Flush();  // about to wait: show everything first
      ready = sys::Wait(fd_, POLLIN, decoder_.Pending() ? kEscapeTimeoutMs : -1);
    }
    // A signal: the next turn repaints if needed; a stop signal ends the wait.
    if (ready == sys::Waited::kSignal) continue;
    if (ready == sys::Waited::kFailed) return kNoKey;
    if (ready == sys::Waited::kTimedOut) {
      std::vector<Key> keys;
      decoder_.Timeout(keys);
      keys_.insert(keys_.end(), keys.begin(), keys.end());
      continue;
    }
    unsigned char bytes[64];
    const ssize_t n = sys::Read(fd_, bytes, sizeof bytes);
    if (n < 0 && errno == EAGAIN) continue;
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
