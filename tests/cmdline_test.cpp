/*
 * Checks the two steps from argv to an argument list: CommandTail joins the arguments into one
 * upper-case line, and SplitCommandLine cuts such a line into a 1-based array up to a given limit.
 * Tables pair inputs with results, and two further tests pin what happens to filled slots and to
 * very long lines.
 */
#include "core/cmdline.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/error_of.hpp"

namespace core {
namespace {

TEST(CommandTail, JoinsSkipsLeadingBlanksStopsAtCrOrNulUpperCases) {
  const struct {
    std::vector<std::string> args;
    std::string tail;
  } cases[] = {
      {{}, ""},
      {{"sites.dat"}, "SITES.DAT"},
      {{"a", "b c"}, "A B C"},
      {{"   x", "y  "}, "X Y  "},          // trailing blanks stay
      {{"\tdata"}, "\tDATA"},             // only blanks are skipped
      {{"ab\rcd", "ef"}, "AB"},           // a carriage return ends the copy
      {{"z{a`}", "\xe4\xff"}, "Z{A`} \xe4\xff"},  // only a-z change
  };
  for (const auto& c : cases) {
    // Stands for argv[0], which must not show up in the tail.
    std::vector<std::string> storage = {"PROG"};
    storage.insert(storage.end(), c.args.begin(), c.args.end());
    std::vector<char*> argv;
    // The pointers lead into `storage`, which must not change from here on.
    for (std::string& s : storage) argv.push_back(s.data());
    EXPECT_EQ(CommandTail(static_cast<int>(argv.size()), argv.data()), c.tail);
  }
}

// Only blanks and tabs separate. Quotes and commas do not, so "MY FILE",X becomes two arguments,
// cut at the blank.
TEST(SplitCommandLine, CollectsUpToMaxArgs) {
  const struct {
    std::string tail;
    INTEGER max_args;
    INTEGER num_args;
    std::vector<std::string> args;  // Args(1..) afterwards
  } cases[] = {
      {"", 1, 0, {""}},
      {" \t  ", 1, 0, {""}},
      {"SITES.DAT", 1, 1, {"SITES.DAT"}},
      {"SITES.DAT MORE WORDS", 1, 1, {"SITES.DAT", ""}},
      {"\tDATA", 1, 1, {"DATA"}},
      {"A\tB", 2, 2, {"A", "B"}},
      {"NAME   ", 1, 1, {"NAME"}},
      {"X", 0, 0, {""}},
      {"\"MY FILE\",X", 3, 2, {"\"MY", "FILE\",X", ""}},
      {"\xe4\xf6 b", 2, 2, {"\xe4\xf6", "b"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("tail \"" + c.tail + "\"");
    ArgArray args;
    // Starts at -1 so that a count of 0 must have been written by the call.
    INTEGER num_args = -1;
    SplitCommandLine(num_args, args, c.max_args, c.tail);
    EXPECT_EQ(num_args, c.num_args);
    // A trailing "" in a case checks that the slot after the last argument stayed empty.
    for (std::size_t i = 0; i < c.args.size(); ++i) {
      EXPECT_EQ(args(static_cast<int>(i) + 1), c.args[i]) << "Args(" << i + 1 << ")";
    }
  }
}

// The count starts over with each call but the slots do not, so the second AB is added to the
// first.
TEST(SplitCommandLine, AppendsToArgsWithoutClearing) {
  ArgArray args;
  INTEGER num_args = 0;
  SplitCommandLine(num_args, args, 1, "  AB CD");
  SplitCommandLine(num_args, args, 1, "  AB CD");
  EXPECT_EQ(num_args, 1);
  EXPECT_EQ(args(1), "ABAB");
  EXPECT_EQ(args(2), "");
}

// The scan position is fetched as an INTEGER: a scan that reaches position
// 32768 overflows, one that stops before it does not.
TEST(SplitCommandLine, ScanPositionIsAnInteger) {
  ArgArray args;
  INTEGER num_args = 0;
  // X is at position 32765 and Y at 32767. With one argument allowed the scan ends at the Y, just
  // inside the INTEGER range, although the line goes on for ten more characters.
  SplitCommandLine(num_args, args, 1, std::string(32764, '\t') + "X Y" + std::string(10, 'Z'));
  EXPECT_EQ(args(1), "X");

  // Here the X itself is at 32768, so reaching it raises Overflow, error 6.
  EXPECT_EQ(testing_support::ErrorOf([&] { SplitCommandLine(num_args, args, 1, std::string(32767, '\t') + "X"); }), 6);
}

}  // namespace
}  // namespace core
