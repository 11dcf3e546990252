#pragma once
// The command tail and its splitting into arguments.
#include <string>
#include <string_view>

#include "core/arrays.hpp"

namespace core {

inline constexpr int kMaxArgs = ArgArray::kCapacity;  // 20

// The prepared command tail. The raw tail is the program's arguments
// argv[1..argc-1] joined by single blanks; from it, leading blanks (only
// blanks, not tabs) are skipped, the rest is copied up to the first carriage
// return or NUL (not included), and the letters a-z are upper-cased; every
// other byte, tabs, trailing blanks and bytes 128-255 included, is copied
// unchanged. No arguments give the empty string.
std::string CommandTail(int argc, char** argv);

// The command line as the programs take it: the tail prepared as
// CommandTail prepares it, but with its letters as the user typed them.
// Split, it gives the arguments that the upper-cased tail gives, in the
// spelling by which a file name is matched on a file system that tells case
// apart (the file-name rules upper-case the name where they need to).
struct CommandLine {
  std::string typed_tail;
};
CommandLine ReadCommandLine(int argc, char** argv);

// Splits `tail` into arguments: runs of characters separated by blanks and
// tabs. Sets num_args (0..max_args) and appends each argument's characters to
// args(num_args); elements are never cleared, so a second call on the same
// args appends the same text again. The scan stops at the first character of
// an argument beyond max_args, which is not stored.
//
// max_args must lie in 0..20 (the capacity of args): the routine writes only
// args(1..max_args). The scan position is fetched as an INTEGER, so a tail
// whose scan reaches position 32768 raises error 6, as the stored position
// would; no command line this system accepts comes near that.
void SplitCommandLine(INTEGER& num_args, ArgArray& args, INTEGER max_args,
                      std::string_view tail);

}  // namespace core
