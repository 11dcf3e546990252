#pragma once
// The command line of sitehull: its subcommands and options, and how every
// outcome becomes a message on standard error and an exit status.
#include <string>

#include "sitehull/commands.hpp"
#include "sitehull/rules.hpp"

namespace sitehull {

inline constexpr int kExitOk = 0;
inline constexpr int kExitBadFile = 1;   // a site file or output that fails
inline constexpr int kExitUsage = 2;     // bad usage

// The options every command takes.
struct CommonOptions {
  std::string input;
  std::string output = "-";
  RuleSet rules = RuleSet::kPatchsum;
  Unit unit = Unit::kFeet;
  bool unit_given = false;
  bool quiet = false;
};

// Runs sitehull with its arguments (argv[0] is the program's name); returns
// the exit status.
int RunCommand(int argc, char** argv);

// Runs one command once its command line has been read: opens the input
// and the output, evaluates, and turns every failure into its message and
// exit status. The fuzz harness drives the commands through this too, so
// that it runs them exactly as the command line does.
int RunCommandRow(const CommandRow& row, const CommonOptions& options, const OptionValues& values);

}  // namespace sitehull
