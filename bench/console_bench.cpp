// The console's drawing cost: a running display of four lines per record,
// on the model alone and with the terminal view composing a frame; and a
// line-oriented program's scrolling, composed line by line.
#include <benchmark/benchmark.h>

#include <string>

#include "textio/screen.hpp"
#include "textio/screen_view.hpp"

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

}  // namespace

BENCHMARK_MAIN();
