#pragma once
// Run-time errors: numbered failures with fixed messages.
//
// RunError throws a RunErrorSignal that carries the error number and the code
// location that raised it. Nothing catches it but the program's main flow
// (mainflow.hpp), which either continues at its trap target or ends the run
// with the fatal error report.
#include <cstdint>
#include <string_view>

namespace textio {

struct RunErrorSignal {
  int number;
  // A stable 16-bit code of the raising place (its file and line).
  std::uint16_t site;
};

// The place in the source that raises an error: filled in by the compiler at
// each call (the builtins work in every compiler the project builds with).
struct RaisingPlace {
  const char* file = __builtin_FILE();
  int line = __builtin_LINE();
};

[[noreturn]] void RunError(int number, RaisingPlace where = RaisingPlace{__builtin_FILE(), __builtin_LINE()});

// The message of an error number; "Unprintable error" for numbers without one.
std::string_view ErrorMessage(int number);

}  // namespace textio
