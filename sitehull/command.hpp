#pragma once
// The command line of sitehull: its subcommands and options, and how every
// outcome becomes a message on standard error and an exit status.
namespace sitehull {

inline constexpr int kExitOk = 0;
inline constexpr int kExitBadFile = 1;   // a site file or output that fails
inline constexpr int kExitUsage = 2;     // bad usage

// Runs sitehull with its arguments (argv[0] is the program's name); returns
// the exit status.
int RunCommand(int argc, char** argv);

}  // namespace sitehull
