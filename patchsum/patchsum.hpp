#pragma once
#include "core/cmdline.hpp"

namespace patchsum {

// Runs the program on its command line; returns the exit status.
int Run(const core::CommandLine& command_line);

}  // namespace patchsum
