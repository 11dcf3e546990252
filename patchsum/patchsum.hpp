#pragma once
#include <string_view>

namespace patchsum {

// Runs the program on a prepared command tail; returns the exit status.
int Run(std::string_view command_tail);

}  // namespace patchsum
