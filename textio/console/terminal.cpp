#include "textio/console/terminal.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "textio/console/plain_view.hpp"
#include "textio/console/screen_view.hpp"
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
// TERM=dumb gets none of the sequences: text, CR, LF and BEL only.

namespace textio {
namespace {

constexpr int kEscapeTimeoutMs = 60;              // a lone Esc is followed by nothing this long
constexpr std::int64_t kFrameNs = 30'000'000;     // at most one drawing per 30 ms of work
constexpr std::int64_t kPlainFrameNs = 1'000'000'000;  // plain lines: one drawing a second
constexpr std::size_t kBufferLimit = 64 * 1024;   // ... unless this much is waiting
constexpr int kAnswerTimeoutMs = 250;             // a terminal that answers does so at once
constexpr int kForegroundPollMs = 100;            // a background job that cannot stop looks this often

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
bool g_addresses = true;  // the terminal takes control sequences (not TERM=dumb)
// The bytes that take the terminal's cursor from where the last drawing left
// it to column 1 below the lowest text; valid while no drawing is being
// composed or written (g_drawing is 0). A stop that comes during a drawing
// waits for its end (g_stop_waiting).
char g_leave[512];
volatile std::sig_atomic_t g_leave_size = 0;
volatile std::sig_atomic_t g_drawing = 0;
volatile std::sig_atomic_t g_stop_waiting = 0;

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

bool ModesAreOurs(const termios& modes) {
  return SameModes(modes, g_program_modes) || SameModes(modes, g_key_modes);
}

// Gives the terminal its own modes back, if it still has ours: a shell that
// took the terminal meanwhile (when the process stopped) may have set modes
// of its own, which stay. SIGTTOU is blocked meanwhile, so that restoring
// from the background never stops the process. In the foreground the cursor
// first goes below the lowest text, as the last drawing knows it.
void GiveModes() {
  if (!g_taken) return;
  termios now;
  if (::tcgetattr(g_fd, &now) != 0) return;
  if (!ModesAreOurs(now)) return;
  if (InForeground() && !g_drawing && g_leave_size > 0) {
    [[maybe_unused]] const ssize_t n = ::write(g_fd, g_leave, static_cast<std::size_t>(g_leave_size));
    g_leave_size = 0;
  }
  sigset_t ttou, saved;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  ::sigprocmask(SIG_BLOCK, &ttou, &saved);
  ::tcsetattr(g_fd, TCSANOW, &g_own_modes);
  ::sigprocmask(SIG_SETMASK, &saved, nullptr);
  if (!InForeground() || !g_addresses) return;
  constexpr char kShow[] = "\x1b[?25h";
  [[maybe_unused]] const ssize_t n = ::write(g_fd, kShow, sizeof kShow - 1);
}

// Restores the terminal, then dies by the same signal.
void OnEndSignal(int signal_number) {
  GiveModes();
  g_taken = 0;
  DieBySignal(signal_number);
}

void Install(int signal_number, void (*handler)(int)) { SetSignalAction(signal_number, handler, SA_RESTART); }

void OnStop(int);

// Gives the terminal back and stops; continues here after SIGCONT (the next
// drawing or key wait takes the terminal again).
void StopNow() {
  GiveModes();
  SetSignalAction(SIGTSTP, SIG_DFL);
  ::raise(SIGTSTP);
  UnblockSignal(SIGTSTP);  // the process stops here
  Install(SIGTSTP, OnStop);
}

void OnStop(int) {
  const int saved_errno = errno;
  if (g_drawing) {
    g_stop_waiting = 1;  // the drawing stops the process once it is out
  } else {
    StopNow();
  }
  errno = saved_errno;
}

void OnContinue(int) { g_continued = 1; }

void OnResize(int) { g_resized = 1; }

struct OwnSignal {
  int number;
  void (*handler)(int);
  bool keep_ignored;  // a signal the program was started with ignored stays so
};
// SIGINT, SIGQUIT, SIGTERM and SIGHUP are the run's own (stopsignal.hpp):
// the run ends through its end-of-run actions and Release.
constexpr OwnSignal kOwnSignals[] = {
    {SIGABRT, OnEndSignal, true}, {SIGPIPE, OnEndSignal, true}, {SIGTSTP, OnStop, true},
    {SIGCONT, OnContinue, false}, {SIGWINCH, OnResize, false},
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

// Bytes per second that a line of this speed carries (ten bits a byte); 0
// when the speed says nothing (B0).
std::int64_t BytesPerSecond(speed_t speed) {
  constexpr struct {
    speed_t speed;
    std::int64_t bits;
  } kSpeeds[] = {{B50, 50},         {B75, 75},         {B110, 110},       {B134, 134},
                 {B150, 150},       {B200, 200},       {B300, 300},       {B600, 600},
                 {B1200, 1200},     {B1800, 1800},     {B2400, 2400},     {B4800, 4800},
                 {B9600, 9600},     {B19200, 19200},   {B38400, 38400},   {B57600, 57600},
                 {B115200, 115200}, {B230400, 230400}, {B460800, 460800}, {B921600, 921600}};
  for (const auto& entry : kSpeeds) {
    if (entry.speed == speed) return entry.bits / 10;
  }
  return 0;  // B0, or faster than any line that needs pacing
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

// Marks the time of a drawing, from its composing to its last byte written:
// a stop meanwhile waits for its end, when the cursor is where the drawing
// left it.
class Drawing {
 public:
  Drawing() { g_drawing = 1; }
  ~Drawing() {
    g_drawing = 0;
    if (g_stop_waiting) {
      g_stop_waiting = 0;
      StopNow();
    }
  }
  Drawing(const Drawing&) = delete;
  Drawing& operator=(const Drawing&) = delete;
};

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
  const char* term = std::getenv("TERM");
  const bool plain = term != nullptr && std::strcmp(term, "dumb") == 0;
  if (plain) {
    view_ = std::make_unique<PlainView>();
  } else {
    view_ = std::make_unique<ScreenView>();
  }
  frame_ns_ = plain ? kPlainFrameNs : kFrameNs;
  g_addresses = view_->Addresses();
  winsize size{};
  if (::ioctl(fd_, TIOCGWINSZ, &size) == 0) view_->SetSize(size.ws_row, size.ws_col);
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
  bytes_per_second_ = BytesPerSecond(::cfgetospeed(&own));
  // Handlers first: from the moment the modes change, every way out restores them.
  g_taken = 1;
  InstallHandlers();
  // In the background this stops the process until the shell gives it the
  // terminal; a stop signal meanwhile breaks it off.
  if (!ApplyProgramModes()) {
    g_taken = 0;
    return;
  }
  NoteTypedAhead(own);
}

// The keys already queued came under `modes`, which may have turned Enter
// into a line feed (ICRNL without IGNCR): that many bytes are read with a
// line feed taken as Enter.
void Terminal::NoteTypedAhead(const termios& modes) {
  const bool enter_was_line_feed = (modes.c_iflag & ICRNL) && !(modes.c_iflag & IGNCR);
  int queued = 0;
  typed_ahead_ = enter_was_line_feed && ::ioctl(fd_, FIONREAD, &queued) == 0 && queued > 0
                     ? static_cast<std::size_t>(queued)
                     : 0;
}

// Back in the foreground after a stop or a time in the background: the
// program's modes again (unless they are still set), the window's size now,
// and a repaint.
void Terminal::Regain() {
  away_ = false;
  g_continued = 0;
  if (!g_taken) return;
  termios now;
  if (::tcgetattr(fd_, &now) == 0 && !ModesAreOurs(now)) {
    ApplyProgramModes();
    NoteTypedAhead(now);
  }
  g_resized = 0;
  winsize size{};
  if (::ioctl(fd_, TIOCGWINSZ, &size) == 0) view_->SetSize(size.ws_row, size.ws_col);
  view_->Invalidate();
  buffer_.clear();  // composed for the picture before: the repaint draws it all
}

void Terminal::Release() {
  if (fd_ < 0) return;
  // In the background the shell has the terminal now: nothing is drawn there.
  if (InForeground()) {
    Flush();
    std::string out;
    view_->Leave(screen_, out);
    Drawing drawing;
    g_leave_size = 0;
    Send(out);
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
  if (fd_ < 0 || !view_->Addresses()) return 1;
  Take();
  int row = 0;
  int column = 0;
  if (g_taken && AskCursor(row, column) && column <= Screen::kColumns) {
    view_->StartAt(column);
    return column;
  }
  view_->StartAt(0);
  return 1;
}

// Sends the cursor question and reads the answer; keys typed before it are
// kept for ReadKey. An answer that comes too late is dropped when it comes.
bool Terminal::AskCursor(int& row, int& column) {
  Send("\x1b[6n");
  std::string input;
  const std::int64_t deadline = NowNs() + kAnswerTimeoutMs * 1'000'000LL;
  for (;;) {
    if (FindCursorAnswer(input, row, column)) break;
    const std::int64_t left_ms = (deadline - NowNs()) / 1'000'000;
    const sys::Waited ready =
        left_ms > 0 ? sys::Wait(fd_, POLLIN, static_cast<int>(left_ms)) : sys::Waited::kTimedOut;
    if (ready == sys::Waited::kSignal) continue;
    char bytes[64];
    const ssize_t n = ready == sys::Waited::kReady ? ReadInput(bytes, sizeof bytes) : -1;
    if (n <= 0) {
      row = column = 0;
      ++late_answers_;
      break;
    }
    input.append(bytes, static_cast<std::size_t>(n));
  }
  Decode(input);
  return row > 0 && column > 0;
}

void Terminal::Changed() {
  if (fd_ < 0) return;
  // In line mode every scroll is composed at once (into the buffer, not yet
  // written): rows that scroll out of the model undrawn would be missing
  // from the terminal's scrollback.
  if (view_->MustCompose(screen_)) view_->Update(screen_, buffer_, false);
  // The clock is read on the first change after a drawing, then on every
  // 8th: a program that redraws a few lines per record pays almost nothing.
  if ((++changes_ & 7) != 1) return;
  if (buffer_.size() >= kBufferLimit) {
    Draw(false);
  } else if (NowNs() - last_flush_ns_ >= frame_ns_ && TerminalFree()) {
    Draw(false);
  }
}

// The terminal has taken the last drawing: it takes writes, its output queue
// (where the driver tells one) is empty, and the line's speed has had the
// time to carry what was written.
bool Terminal::TerminalFree() const {
  if (bytes_per_second_ > 0 && NowNs() < line_busy_until_ns_) return false;
  int queued = 0;
  if (::ioctl(fd_, TIOCOUTQ, &queued) == 0 && queued > 0) return false;
  pollfd out{fd_, POLLOUT, 0};
  return ::poll(&out, 1, 0) > 0 && (out.revents & POLLOUT);
}

void Terminal::Draw(bool now) {
  if (fd_ < 0) return;
  if (!InForeground()) {
    away_ = true;  // the shell has the terminal: nothing is drawn
    return;
  }
  if (away_ || g_continued) Regain();
  if (g_resized) {
    g_resized = 0;
    winsize size{};
    if (::ioctl(fd_, TIOCGWINSZ, &size) == 0) view_->Resize(size.ws_row, size.ws_col);
  }
  {
    Drawing drawing;
    view_->Update(screen_, buffer_, now);
    if (bell_) buffer_ += '\a';
    bell_ = false;
    if (!buffer_.empty()) {
      Take();
      // Taken out of the buffer first: a stop while it is written drops it.
      std::string sending;
      sending.swap(buffer_);
      Send(sending);
      const std::string leave = view_->Leaving(screen_);
      g_leave_size = 0;
      if (leave.size() <= sizeof g_leave) {
        std::memcpy(g_leave, leave.data(), leave.size());
        g_leave_size = static_cast<std::sig_atomic_t>(leave.size());
      }
    }
  }
  last_flush_ns_ = NowNs();
  changes_ = 0;
}

// One write of a whole drawing: a terminal that takes nothing keeps the run
// waiting, unless a stop signal came (during the run that ends it, during
// its end the rest is given up). A terminal that is gone shows nothing more.
void Terminal::Send(std::string_view bytes) {
  if (bytes.empty()) return;
  const std::size_t size = bytes.size();
  sys::WriteAll(fd_, bytes);
  if (bytes_per_second_ > 0) {
    line_busy_until_ns_ = std::max(line_busy_until_ns_, NowNs()) +
                          static_cast<std::int64_t>(size) * 1'000'000'000 / bytes_per_second_;
  }
}

// In the background a key wait stops the job, as a read of the terminal from
// there would (SIGTTIN); a job that cannot be stopped so looks again every
// 100 ms. False when a stop signal gives the wait up at the run's end.
bool Terminal::WaitForForeground() {
  while (!InForeground()) {
    away_ = true;
    struct sigaction ttin {};
    ::sigaction(SIGTTIN, nullptr, &ttin);
    if (ttin.sa_handler == SIG_DFL) ::kill(0, SIGTTIN);
    if (InForeground()) break;
    const timespec pause{0, kForegroundPollMs * 1'000'000L};
    ::nanosleep(&pause, nullptr);
    if (sys::LeaveOrGiveUpOnStop()) return false;
  }
  return true;
}

// Reads what the terminal has. Of the bytes queued under modes that turned
// Enter into a line feed, a line feed is Enter again.
ssize_t Terminal::ReadInput(char* bytes, std::size_t size) {
  const ssize_t n = sys::Read(fd_, bytes, size);
  for (ssize_t i = 0; i < n && typed_ahead_ > 0; ++i, --typed_ahead_) {
    if (bytes[i] == '\n') bytes[i] = '\r';
  }
  return n;
}

// Decodes one read into keys; a cursor answer that came too late is dropped,
// any other one is a key without a meaning here.
void Terminal::Decode(std::string_view bytes) {
  std::vector<Key> keys;
  decoder_.Feed(bytes, keys);
  for (const Key key : keys) {
    if (key == kKeyCursorReport && late_answers_ > 0) {
      --late_answers_;
      continue;
    }
    keys_.push_back(key == kKeyCursorReport ? kKeyOther : key);
  }
}

Key Terminal::ReadKey() {
  if (fd_ < 0) return kNoKey;
  for (;;) {
    if (!keys_.empty()) {
      const Key key = keys_.front();
      keys_.pop_front();
      return key;
    }
    if (!WaitForForeground()) return kNoKey;
    Take();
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
    char bytes[256];
    const ssize_t n = ReadInput(bytes, sizeof bytes);
    // Nothing to read after all, or a read from the background: wait again.
    if (n < 0 && (errno == EAGAIN || (errno == EIO && !InForeground()))) continue;
    if (n <= 0) return kNoKey;
    Decode(std::string_view(bytes, static_cast<std::size_t>(n)));
  }
}

void Terminal::DiscardPendingKeys() {
  if (fd_ < 0) return;
  if (InForeground()) ::tcflush(fd_, TCIFLUSH);  // from the background that would stop the process
  keys_.clear();
  decoder_.Reset();
  typed_ahead_ = 0;
}

}  // namespace textio
