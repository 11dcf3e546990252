// AskLine with a redirected standard input: the reply is read byte by byte
// under the editor's rules and shown as if typed.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "textio/console/console.hpp"
#include "textio/console/console_access.hpp"
#include "textio/run/mainflow.hpp"
#include "textio/run/runerror.hpp"
#include "tests/error_of.hpp"

namespace textio {
namespace {

// A row of blanks alone gives the empty string, so expected screens can write an empty row as "".
std::string Trimmed(std::string_view row) {
  const auto end = row.find_last_not_of(' ');
  return std::string(row.substr(0, end == std::string_view::npos ? 0 : end + 1));
}

// Both ends count: Rows(9, 13) gives five strings.
std::vector<std::string> Rows(int first, int last) {
  std::vector<std::string> rows;
  for (int row = first; row <= last; ++row) rows.push_back(Trimmed(ConsoleScreen().RowText(row)));
  return rows;
}

// Text the report hook received since SetUp emptied it; a run that reports nothing leaves it
// empty.
std::string report;
void CaptureReport(std::string_view text) { report += text; }

// Standard input comes from a pipe holding `input`, then its end.
class AskLineTest : public ::testing::Test {
 protected:
  // The real standard input is duplicated before Input puts a pipe on its descriptor, so TearDown
  // can bring it back for the next test.
  void SetUp() override {
    ResetConsole();
    report.clear();
    SetReportHooks({.write = CaptureReport});
    saved_stdin_ = ::dup(STDIN_FILENO);
  }
  void TearDown() override {
    ::dup2(saved_stdin_, STDIN_FILENO);
    ::close(saved_stdin_);
    SetReportHooks({});
    ResetConsole();
  }
  // The whole input is written before anything reads it, so it must fit the pipe's buffer or the
  // write would block. Closing the write end lets the reader meet the end of input after the last
  // byte. Another call replaces the pipe, and bytes left unread in the old one are gone.
  void Input(std::string_view input) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ASSERT_EQ(::write(fds[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
    ::close(fds[1]);
    ::dup2(fds[0], STDIN_FILENO);
    ::close(fds[0]);
  }
  int saved_stdin_ = -1;
};

using testing_support::ErrorOf;

TEST_F(AskLineTest, LineFeedCarriageReturnOrBothEndAReply) {
  Input("first\nsecond\r\nthird\rfourth\n\n");
  std::vector<std::string> replies(5);
  for (auto& reply : replies) AskLine("? ", reply);
  EXPECT_EQ(replies, (std::vector<std::string>{"first", "second", "third", "fourth", ""}));
  // One row per reply: the LF of a CR LF is not another, empty reply.
  EXPECT_EQ(Rows(1, 6), (std::vector<std::string>{"? first", "? second", "? third", "? fourth",
                                                   "?", ""}));
  EXPECT_EQ(ConsoleScreen().Row(), 6);
  EXPECT_EQ(ConsoleScreen().Column(), 1);
}

TEST_F(AskLineTest, RefusedReplyGivesRedoFromStartAndAsksAgainBelow) {
  // The unquoted comma makes the first line a refused reply. The second is taken without its outer
  // blanks, though the screen keeps the leading ones as typed.
  Input("F,M\n  m  \n");
  // Column 15 puts 14 blanks before the first prompt only; the repeated one starts at column 1.
  MoveCursor(9, 15);
  std::string reply;
  AskLine("Enter 'F' or 'M' >>> ", reply);
  EXPECT_EQ(reply, "m");
  EXPECT_EQ(Rows(9, 13), (std::vector<std::string>{
                             "              Enter 'F' or 'M' >>> F,M",
                             "",
                             "Redo from start",
                             "Enter 'F' or 'M' >>>   m",
                             "",
                         }));
  EXPECT_EQ(ConsoleScreen().Row(), 13);
}

TEST_F(AskLineTest, RedirectedBytesFollowTheEditorsRules) {
  // Tab stops count from the start of the reply, not of the row: after the x at offset 0, seven
  // blanks lead to offset 8, although the prompt already fills three columns.
  struct Case {
    std::string_view input;
    std::string_view reply;
  } const cases[] = {
      {"ab\bc\n", "ac"},                 // Backspace
      {"x\tY\n", "x       Y"},           // Tab to the next multiple of 8
      {"abc\x1b" "d\n", "d"},            // Esc erases the reply
      {"\"a,b\"\n", "a,b"},
      {"  sites.dat  \r\n", "sites.dat"},
  };
  for (const Case& c : cases) {
    ResetConsole();
    Input(c.input);
    std::string reply;
    AskLine(">> ", reply);
    EXPECT_EQ(reply, c.reply) << c.input;
  }
}

// A piped reply reaches the program as the bytes that came, and its UTF-8 is
// shown as the characters it stands for.
TEST_F(AskLineTest, PipedBytesAreTheReplyAndShowAsTheirCharacters) {
  // The accented letter arrives as two bytes and stays two in the reply, but takes one cell, 0x82,
  // on the screen.
  Input("caf\u00e9.dat\nold\xe9.dat\n");
  std::string reply;
  AskLine("Name: ", reply);
  EXPECT_EQ(reply, "caf\u00e9.dat");
  EXPECT_EQ(Trimmed(ConsoleScreen().RowText(1)), "Name: caf\x82.dat");
  AskLine("Name: ", reply);
  EXPECT_EQ(reply, "old\xe9.dat") << "bytes that are not UTF-8 pass unchanged";
  EXPECT_EQ(Trimmed(ConsoleScreen().RowText(2)), "Name: old\xe9.dat");
}

TEST_F(AskLineTest, EndOfInputIsError62WithThePartialReplyShown) {
  struct Case {
    std::string_view input;
    std::string_view row;
  } const cases[] = {{"", "Name:"}, {"abc", "Name: abc"}, {"\r", "Name:"}};
  for (const Case& c : cases) {
    ResetConsole();
    Input(c.input);
    std::string reply = "kept";
    std::string second = "kept";
    // Two calls are needed for the lone CR: it ends the first reply as an empty one, and only the
    // second call meets the end of input.
    EXPECT_EQ(ErrorOf([&] {
                AskLine("Name: ", reply);
                AskLine("Name: ", second);
              }),
              62);
    EXPECT_EQ(Trimmed(ConsoleScreen().RowText(ConsoleScreen().Row())), c.row);
    // In the first two cases the second call is never reached; in the CR case it fails and leaves
    // its variable as it was.
    EXPECT_EQ(second, "kept");
  }
}

TEST_F(AskLineTest, AReplyOf255CharactersIsTakenWhole) {
  // One character more than the limit: the 256th is dropped and the reply is still accepted, with
  // no new prompt.
  Input(std::string(256, 'q') + "\n");
  std::string reply;
  AskLine("", reply);
  EXPECT_EQ(reply, std::string(255, 'q'));
}

TEST_F(AskLineTest, CtrlCWritesBreakAtTheCursorAndEndsTheRun) {
  Input("ab\x03 never read\n");
  constexpr NumberedLine kLines[] = {{0, 10}};
  const ProgramInfo program{"DEMO    ", kLines, 1};
  const int status = RunMainFlow(program, 0, [](int) -> int {
    MoveCursor(3, 1);
    std::string reply;
    AskLine("Name: ", reply);
    return 1;
  });
  // The status comes from the break, not from the lambda's return of 1, which is never reached.
  EXPECT_EQ(status, kExitBreak);
  EXPECT_EQ(Trimmed(ConsoleScreen().RowText(3)), "Name: ab*Break*");
  EXPECT_EQ(report, "");
}

}  // namespace
}  // namespace textio
