// The console's drawing cost: a running display of four lines per record,
// on the model alone and with the terminal view composing a frame; a
// line-oriented program's scrolling, composed line by line; and the whole
// console in a child process, 100,000 such updates on a pseudo-terminal and
// with no terminal, beside each other.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>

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
// a running display draws them, numbers through templates. Never returns.
[[noreturn]] void DrawUpdates() {
  using textio::ItemEnd;
  using textio::Print;
  textio::StartConsole();
  const textio::ProgramInfo program{"BENCH   ", {}, 1};
  const int status = textio::RunMainFlow(program, 0, [](int) {
    textio::ClearScreen();
    textio::Target& screen = textio::Console();
    for (int update = 1; update <= kUpdates; ++update) {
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
std::size_t Drain(int master) {
  std::size_t bytes = 0;
  char buffer[1 << 16];
  for (;;) {
    pollfd out{master, POLLIN, 0};
    if (::poll(&out, 1, 60000) <= 0) {
      if (errno == EINTR) continue;
      break;  // 60 s without output: the child is stuck
    }
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n <= 0) break;  // EIO once the child's end closed the last slave
    bytes += static_cast<std::size_t>(n);
  }
  return bytes;
}

void UpdatesOnTerminal(benchmark::State& state) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    const bench::TerminalChild child = bench::ForkOnTerminal();
    if (child.pid == 0) DrawUpdates();
    if (child.pid < 0) {
      state.SkipWithError("pty or fork");
      return;
    }
    bytes += Drain(child.master);
    const bool ok = Reap(child.pid);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    ::close(child.master);
    if (!ok) {
      state.SkipWithError("the child failed");
      return;
    }
  }
  state.counters["tty_bytes_per_update"] =
      static_cast<double>(bytes) / (static_cast<double>(state.iterations()) * kUpdates);
}
BENCHMARK(UpdatesOnTerminal)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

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
