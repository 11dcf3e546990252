// A small dialogue on the console, driven from outside through a terminal by
// tests/console_tty_test.cpp.
//
//   console_demo screen [PIDFILE]  clears the screen, asks at rows 2 and 9,
//                                  echoes the replies
//   console_demo inline [PIDFILE]  asks where the cursor stands, echoes
//   console_demo fatal  [PIDFILE]  asks, then fails with error 11
//   console_demo lines N           writes N numbered lines where the cursor stands
//   console_demo redraw N          clears, then redraws four lines N times
//
// PIDFILE receives the process id, for tests that send signals.
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "textio/console/console.hpp"
#include "textio/run/mainflow.hpp"
#include "textio/format/print.hpp"
#include "textio/run/runerror.hpp"

using namespace textio;

namespace {

enum Step { kFirst, kSecond, kEnd };
constexpr NumberedLine kLines[] = {{kFirst, 10}, {kSecond, 20}};
constexpr ProgramInfo kDemo{"DEMO    ", kLines, kEnd};

void Echo(std::string_view label, const std::string& reply) {
  Print(Console()).Text(label, ItemEnd::kJoined).Text("[" + reply + "]", ItemEnd::kLine);
}

int Screen() {
  std::string first, second;
  return RunMainFlow(kDemo, kFirst, [&](int step) -> int {
    if (step == kFirst) {
      ClearScreen();
      MoveCursor(2, 5);
      AskLine("First >> ", first);
      MoveCursor(5, 5);
      Echo("You typed ", first);
      return kSecond;
    }
    MoveCursor(9, 15);
    AskLine("Enter 'F' or 'M' >>> ", second);
    Echo("Unit ", second);
    return kEnd;
  });
}

int Inline() {
  std::string name;
  return RunMainFlow(kDemo, kFirst, [&](int) -> int {
    AskLine("ENTER NAME: ", name);
    Echo("Hello ", name);
    return kEnd;
  });
}

int Fatal() {
  std::string number;
  return RunMainFlow(kDemo, kFirst, [&](int step) -> int {
    if (step == kFirst) {
      ClearScreen();
      AskLine("Number >> ", number);
      return kSecond;
    }
    RunError(11);
  });
}

int Lines(int count) {
  return RunMainFlow(kDemo, kFirst, [&](int) -> int {
    for (int i = 1; i <= count; ++i) Print(Console()).Text("line " + std::to_string(i), ItemEnd::kLine);
    return kEnd;
  });
}

// What a program with a running display does: four short lines per record,
// one record per step of the main flow.
int Redraw(int count) {
  int record = 0;
  return RunMainFlow(kDemo, kFirst, [&](int) -> int {
    if (record == 0) ClearScreen();
    if (++record > count) return kEnd;
    for (int row = 14; row <= 17; ++row) {
      MoveCursor(row, 15);
      Print(Console()).Text("RECORD ", ItemEnd::kJoined).Integer(static_cast<INTEGER>(record % 30000), ItemEnd::kLine);
    }
    return kFirst;
  });
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc > 1 ? argv[1] : "screen";
  if (argc > 2 && (mode == "screen" || mode == "inline" || mode == "fatal")) {
    std::ofstream(argv[2]) << ::getpid() << "\n";
  }
  StartConsole();
  if (mode == "screen") return Screen();
  if (mode == "inline") return Inline();
  if (mode == "fatal") return Fatal();
  if (mode == "lines") return Lines(argc > 2 ? std::atoi(argv[2]) : 100);
  if (mode == "redraw") return Redraw(argc > 2 ? std::atoi(argv[2]) : 1000);
  return 2;
}
