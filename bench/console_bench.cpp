// The console's drawing cost: a running display of four lines per record,
// on the model alone and with the terminal view composing a frame; a
// line-oriented program's scrolling, composed line by line; and the whole
// console in a child process, 100,000 such updates on a pseudo-terminal and
// with no terminal, beside each other. On the pseudo-terminal the frames
// that reach it are counted (each draws row 14, the date): how many a second
// and how many bytes each.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "bench/terminal_child.hpp"
#include "textio/console/console.hpp"
#include "textio/run/mainflow.hpp"
#include "textio/format/print.hpp"
#include "textio/console/screen.hpp"
#include "textio/console/screen_view.hpp"

namespace {

using textio::Screen;
using textio::ScreenView;

void WriteRecord(Screen& screen, int record) {
  const std::string number = " " + std::to_string(record) + " ";
  for (int row = 14; row <= 17; ++row) {
    screen.MoveCursor(row, 15);
    screen.Write("AREA       =   ");
    screen.Write(number);
    screen.LineEnd();
  }
}

void RecordOnTheModel(benchmark::State& state) {
  Screen screen;
  screen.Clear();
  int record = 0;
  for (auto _ : state) {
    WriteRecord(screen, ++record);
    benchmark::DoNotOptimize(screen);
  }
}
BENCHMARK(RecordOnTheModel);

// One frame per record: what drawing costs when the terminal is updated
// after every record (the terminal updates at most every 30 ms).
void RecordWithAFrame(benchmark::State& state) {
  Screen screen;
  ScreenView view;
  screen.Clear();
  std::string out;
  int record = 0;
  std::size_t bytes = 0;
  for (auto _ : state) {
    WriteRecord(screen, ++record);
    out.clear();
    view.Update(screen, out);
    bytes += out.size();
  }
  state.counters["bytes_per_frame"] =
      benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(RecordWithAFrame);

// A frame with no change: the price of an update that finds nothing to do.
void UnchangedFrame(benchmark::State& state) {
  Screen screen;
  ScreenView view;
  screen.Clear();
  WriteRecord(screen, 1);
  std::string out;
  view.Update(screen, out);
  for (auto _ : state) {
    out.clear();
    view.Update(screen, out);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(UnchangedFrame);

// Line mode: every line scrolls the window and is composed at once.
void LineModeScrollingLine(benchmark::State& state) {
  Screen screen;
  ScreenView view;
  std::string out;
  for (int row = 1; row < Screen::kWindowRows; ++row) screen.LineEnd();
  int line = 0;
  for (auto _ : state) {
    screen.Write("line " + std::to_string(++line));
    screen.LineEnd();
    view.Update(screen, out);
    if (out.size() > (1 << 20)) out.clear();
  }
}
BENCHMARK(LineModeScrollingLine);

// ---- The console in a child process ---------------------------------------

constexpr int kUpdates = 100000;

// In the child: a cleared screen, then kUpdates updates of rows 14 to 16 as
// a running display draws them, numbers through templates (or updates for
// `seconds` when that is given). Never returns.
[[noreturn]] void DrawUpdates(double seconds = 0) {
  using textio::ItemEnd;
  using textio::Print;
  textio::StartConsole();
  const textio::ProgramInfo program{"BENCH   ", {}, 1};
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  const int status = textio::RunMainFlow(program, 0, [&](int) {
    textio::ClearScreen();
    textio::Target& screen = textio::Console();
    for (int update = 1; seconds > 0 ? std::chrono::steady_clock::now() < end : update <= kUpdates;
         ++update) {
      const auto value = static_cast<float>(update);
      textio::MoveCursor(14, 15);
      Print(screen).Using("DATE       =      ####").Single(value, ItemEnd::kLine);
      textio::MoveCursor(15, 15);
      Print(screen).Using("AREA       =   ####.##").Single(value / 8, ItemEnd::kLine);
      textio::MoveCursor(16, 15);
      Print(screen).Using("AREA SUM   = ######.##").Single(value * 4, ItemEnd::kLine);
      textio::MoveCursor(16, 45);
      Print(screen).Using("No. of Fires ####").Single(value, ItemEnd::kLine);
    }
    return 1;
  });
  ::_exit(status);
}

// Waits for the child; false unless it ended with status 0.
bool Reap(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

using Clock = std::chrono::steady_clock;

// Reads what the child draws until its end closes the terminal.
std::string Drain(int master) {
  std::string drawn;
  char buffer[1 << 16];
  for (;;) {
    pollfd out{master, POLLIN, 0};
    if (::poll(&out, 1, 60000) <= 0) {
      if (errno == EINTR) continue;
      break;  // 60 s without output: the child is stuck
    }
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n <= 0) break;  // EIO once the child's end closed the last slave
    drawn.append(buffer, static_cast<std::size_t>(n));
  }
  return drawn;
}

// The frames among the bytes drawn: each places the cursor on row 14.
std::size_t Frames(const std::string& drawn) {
  std::size_t frames = 0;
  for (std::size_t at = drawn.find("\x1b[14;"); at != std::string::npos; at = drawn.find("\x1b[14;", at + 1)) {
    ++frames;
  }
  return frames;
}

void UpdatesOnTerminal(benchmark::State& state) {
  std::size_t bytes = 0;
  std::size_t frames = 0;
  double seconds = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    const bench::TerminalChild child = bench::ForkOnTerminal();
    if (child.pid == 0) DrawUpdates();
    if (child.pid < 0) {
      state.SkipWithError("pty or fork");
      return;
    }
    const std::string drawn = Drain(child.master);
    bytes += drawn.size();
    frames += Frames(drawn);
    const bool ok = Reap(child.pid);
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    seconds += elapsed;
    state.SetIterationTime(elapsed);
    ::close(child.master);
    if (!ok) {
      state.SkipWithError("the child failed");
      return;
    }
  }
  state.counters["tty_bytes_per_update"] =
      static_cast<double>(bytes) / (static_cast<double>(state.iterations()) * kUpdates);
  state.counters["frames_per_second"] = static_cast<double>(frames) / seconds;
  state.counters["bytes_per_frame"] = frames > 0 ? static_cast<double>(bytes) / static_cast<double>(frames) : 0;
}
BENCHMARK(UpdatesOnTerminal)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Two seconds of the running display on a pseudo-terminal: read at once
// (a line of 38400 baud, as a terminal emulator's), or at the 960 bytes a
// second of a 9600-baud line. The frames that reach the terminal, a second
// and in bytes, and how long after the run's end its last byte arrives.
void RunningDisplay(benchmark::State& state) {
  const bool slow = state.range(0) == 9600;
  double frames = 0;
  double bytes = 0;
  double stale = 0;
  for (auto _ : state) {
    const bench::TerminalChild child = bench::ForkOnTerminal(slow ? B9600 : B38400);
    if (child.pid == 0) DrawUpdates(2.0);
    if (child.pid < 0) {
      state.SkipWithError("pty or fork");
      return;
    }
    const auto start = Clock::now();
    std::string drawn;
    Clock::time_point ended{};
    Clock::time_point last_byte{};
    int status = -1;
    char buffer[4096];
    for (;;) {
      std::size_t allowed = sizeof buffer;
      if (slow) {
        const double due = 960 * std::chrono::duration<double>(Clock::now() - start).count();
        allowed = std::min(allowed, static_cast<std::size_t>(std::max(0.0, due - static_cast<double>(drawn.size()))));
      }
      pollfd in{child.master, POLLIN, 0};
      const ssize_t n = allowed > 0 && ::poll(&in, 1, 10) > 0 ? ::read(child.master, buffer, allowed) : 0;
      if (n < 0) break;  // EIO once the child's end closed the last slave
      if (n > 0) {
        drawn.append(buffer, static_cast<std::size_t>(n));
        last_byte = Clock::now();
      }
      if (allowed == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (status < 0 && ::waitpid(child.pid, &status, WNOHANG) == child.pid) ended = Clock::now();
      if (Clock::now() - start > std::chrono::seconds(120)) break;
    }
    if (status < 0) {
      ::waitpid(child.pid, &status, 0);
      ended = Clock::now();
    }
    ::close(child.master);
    state.SetIterationTime(std::chrono::duration<double>(ended - start).count());
    frames += static_cast<double>(Frames(drawn)) / std::chrono::duration<double>(ended - start).count();
    bytes += static_cast<double>(drawn.size()) / static_cast<double>(std::max<std::size_t>(1, Frames(drawn)));
    stale += std::chrono::duration<double>(last_byte - ended).count();
  }
  const auto runs = static_cast<double>(state.iterations());
  state.counters["frames_per_second"] = frames / runs;
  state.counters["bytes_per_frame"] = bytes / runs;
  state.counters["last_byte_after_end_s"] = stale / runs;
}
BENCHMARK(RunningDisplay)->Arg(38400)->Arg(9600)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// No controlling terminal: a session of its own, standard output to
// /dev/null; the model runs and nothing is drawn.
void UpdatesWithoutTerminal(benchmark::State& state) {
  for (auto _ : state) {
    const auto start = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::setsid();
      const int null = ::open("/dev/null", O_RDWR);
      for (int fd : {STDIN_FILENO, STDOUT_FILENO}) ::dup2(null, fd);
      DrawUpdates();
    }
    if (pid < 0 || !Reap(pid)) {
      state.SkipWithError("fork or the child failed");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
}
BENCHMARK(UpdatesWithoutTerminal)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
