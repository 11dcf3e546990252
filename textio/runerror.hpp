#pragma once
// Run-time errors: numbered failures with fixed messages.
//
// RunError throws a RunErrorSignal that carries the error number and the code
// location that raised it. Nothing catches it but the program's main flow
// (mainflow.hpp), which either continues at its trap target or ends the run
// with the fatal error report.
#include <cstdint>
#include <source_location>
#include <string_view>

namespace textio {

struct RunErrorSignal {
  int number;
  // A stable 16-bit code of the raising place (its file and line).
  std::uint16_t site;
};

[[noreturn]] void RunError(int number,
                           std::source_location where = std::source_location::current());

// The message of an error number; "Unprintable error" for numbers without one.
std::string_view ErrorMessage(int number);

}  // namespace textio
