// Text from outside in sitehull's messages: a year field, a file name and
// every option value that holds escape sequences, line feeds, invalid UTF-8
// or shell syntax reaches standard error escaped, one message on one line,
// and the shell command that a hint suggests names the file as one word.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sitehull/message.hpp"
#include "tests/sitehull_support.hpp"

namespace {

using testing_support::RunProgram;
using testing_support::RunSitehull;
using testing_support::ScratchDir;

TEST(SitehullMessage, PrintableEscapesWhatATerminalWouldActOn) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"1990", "1990"},
      {"\x1b]0;PWNED\x07\x1b[31m", "\\x1b]0;PWNED\\x07\\x1b[31m"},
      {"a\nb\rc\td", "a\\nb\\rc\\td"},
      {std::string("nul\0del\x7f", 8), "nul\\x00del\\x7f"},
      {"\xff\xfe caf\xc3\xa9", "\\xff\\xfe caf\xc3\xa9"},  // valid UTF-8 stays
      {"\xc2\x9b" "31m", "\\u009b31m"},                    // a C1 control: CSI in UTF-8
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},                 // a surrogate is no character
      {"$(id) `x` ; -x 'q'", "$(id) `x` ; -x 'q'"},
  };
  for (const auto& [bytes, shown] : cases) EXPECT_EQ(sitehull::Printable(bytes), shown) << shown;
}

TEST(SitehullMessage, ShellFileNameIsOneWord) {
  using sitehull::ShellFileName;
  EXPECT_EQ(ShellFileName("sites.dat", "FILE"), "sites.dat");
  EXPECT_EQ(ShellFileName("dir/Fire_1971-2003.dat", "FILE"), "dir/Fire_1971-2003.dat");
  EXPECT_EQ(ShellFileName("-", "FILE"), "FILE");
  EXPECT_EQ(ShellFileName("-x.dat", "FILE"), "./-x.dat");
  EXPECT_EQ(ShellFileName("$(id>PWNED2).dat", "FILE"), "'$(id>PWNED2).dat'");
  EXPECT_EQ(ShellFileName("it's; rm x", "FILE"), "'it'\\''s; rm x'");
  EXPECT_EQ(ShellFileName("a\nb", "FILE"), "FILE");
}

const std::vector<std::string> kHostile = {
    "\x1b]0;PWNED\x07\x1b[31m",  // OSC title, BEL, CSI colour
    "\x1b[2J\x1b[H",             // clear the screen
    "one\ntwo: forged",          // a second message line
    "\r\x1b[Kcarriage",          // back over the line
    "\xff\xfe\xc0\x80",          // invalid UTF-8
    "\xc2\x9b" "31m",            // C1 CSI
    "$(id>PWNED2)",              // command substitution
    "a;touch PWNED3",            // a second command
    "-rf",                       // a leading dash
};

// Standard error as one message: every line a whole line that starts as
// sitehull's lines do, no other control byte, `lines` lines.
void ExpectOneMessage(const std::string& err, int lines) {
  int count = 0;
  for (std::size_t at = 0; at < err.size(); ++count) {
    const std::size_t end = err.find('\n', at);
    ASSERT_NE(end, std::string::npos) << err;
    const std::string line = err.substr(at, end - at);
    EXPECT_TRUE(line.starts_with("sitehull: ") || line == "Run 'sitehull --help' for more information.") << line;
    for (const char c : line) EXPECT_GE(static_cast<unsigned char>(c), 0x20u) << line;
    at = end + 1;
  }
  EXPECT_EQ(count, lines) << err;
}

const std::string kSites = "0 0\r\n10 1\r\n0 10\r\n\r\n";

TEST(SitehullMessage, HostileTextsReachStandardErrorEscaped) {
  for (const std::string& text : kHostile) {
    SCOPED_TRACE(sitehull::Printable(text));
    ScratchDir dir;
    // In a year field: the warning that the record has no share names its
    // field 1 (the total is 0); a line feed in it is refused with its own
    // message.
    dir.Write("zero.dat", "0 0\r\n5 0\r\n9 0\r\n\r\n" + text + " 1 1 0\r\n");
    const auto year = RunSitehull({"table", "zero.dat"}, dir.path());
    const bool line_end = text.find('\n') != std::string::npos;  // a CR ends the record itself
    EXPECT_EQ(year.status, line_end ? 1 : 0);
    ExpectOneMessage(year.err, std::count(year.err.begin(), year.err.end(), '\n'));
    if (text.find_first_of(" \r\n") == std::string::npos) {
      EXPECT_NE(year.err.find("year record " + sitehull::Printable(text) + " has no share"), std::string::npos)
          << year.err;
    }
    // As a file name, missing and named with -o where no directory is.
    ExpectOneMessage(RunSitehull({"table", "--", text}, dir.path()).err, 1);
    dir.Write("s.dat", kSites + "1990 1 1 1\r\n");
    ExpectOneMessage(RunSitehull({"table", "s.dat", "-o", "none/" + text}, dir.path()).err, 1);
    // As the value of each option, and as the command.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"table", "s.dat", "--format", text},
          {"table", "s.dat", "--rules", text},
          {"table", "s.dat", "--unit", text},
          {"geojson", "s.dat", "--" + text},
          {text, "s.dat"}}) {
      const auto result = RunSitehull(args, dir.path());
      EXPECT_EQ(result.status, 2);
      ExpectOneMessage(result.err, 2);
    }
    const auto no_year = RunSitehull({"svg", "s.dat", "--year", text}, dir.path());
    EXPECT_EQ(no_year.status, 1);
    ExpectOneMessage(no_year.err, 1);
    EXPECT_FALSE(dir.Exists("PWNED2") || dir.Exists("PWNED3"));
  }
}

// The hint for a file with line feeds alone, pasted into a shell: each
// suggested command takes the file name as one word and runs nothing else.
TEST(SitehullMessage, LineFeedHintQuotesTheNameForTheShell) {
  for (const std::string& name : {std::string("$(id>PWNED2).dat"), std::string("a;touch PWNED3.dat"),
                                  std::string("-rf.dat"), std::string("it's here.dat"),
                                  std::string("\x1b[31m.dat")}) {
    SCOPED_TRACE(sitehull::Printable(name));
    ScratchDir dir;
    dir.Write(name, "0 0\n10 1\n0 10\n\n1990 1 1 1\n");
    const auto result = RunSitehull({"table", "--", name}, dir.path());
    EXPECT_EQ(result.status, 1);
    ExpectOneMessage(result.err, 1);
    const std::size_t from = result.err.find("(convert with: unix2dos ");
    ASSERT_NE(from, std::string::npos) << result.err;
    const std::string hint = result.err.substr(from + 24, result.err.size() - 2 - (from + 24));
    const std::string word = hint.substr(0, hint.find(", or sed"));
    EXPECT_EQ(hint, word + ", or sed -i 's/\\r*$/\\r/' " + word);
    const auto words = RunProgram("/bin/sh", {"-c", "set -- " + word + "; printf %s \"$#:$1\""}, dir.path());
    EXPECT_EQ(words.status, 0);
    EXPECT_TRUE(words.out == "1:" + name || words.out == "1:./" + name || words.out == "1:FILE") << words.out;
    EXPECT_FALSE(dir.Exists("PWNED2") || dir.Exists("PWNED3.dat"));
  }
}

}  // namespace
