#include "textio/files/files.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "textio/files/channel.hpp"
#include "textio/run/mainflow.hpp"
#include "textio/run/runerror.hpp"
#include "tests/error_of.hpp"
#include "tests/scratch_dir.hpp"
#include "tests/unprivileged.hpp"

namespace textio {
namespace {

using namespace std::string_literals;

using testing_support::AsUnprivileged;
using testing_support::ErrorOf;

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = scratch_.path().string(); }
  void TearDown() override { CloseFiles(); }

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  void Put(const std::string& name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }
  std::string Get(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Every line of a file, read until AtEndOfFile says the end.
  std::vector<std::string> ReadLines(const std::string& bytes) {
    Put("lines.txt", bytes);
    OpenInput(Path("lines.txt"), 1);
    std::vector<std::string> lines;
    std::string line;
    while (AtEndOfFile(1) == 0) {
      ReadRecord(1, line);
      lines.push_back(line);
    }
    CloseFiles({1});
    return lines;
  }

  testing_support::ScratchDir scratch_;
  std::string dir_;
};

using Lines = std::vector<std::string>;

TEST_F(FilesTest, LineEnds) {
  struct Case {
    std::string bytes;
    Lines lines;
  };
  const Case cases[] = {
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"a\r\nb", {"a", "b"}},
      {"x\r\n\r\n1971 1 0\r\n", {"x", "", "1971 1 0"}},
      {"a\r\r\nb", {"a", "", "b"}},
      {"\r\n", {""}},
      {"", {}},
      // A line feed is part of the line, and so is a carriage return after it.
      {"a\nb\r\n", {"a\nb"}},
      {"a\n\rb\r\nc", {"a\n\rb", "c"}},
      {"a\n\r\r\nb", {"a\n\r", "b"}},
      {"\nx\r", {"\nx"}},
      {"a\0b\0\r\n\0"s, {"ab", ""}},
      {"a\n\0\rb\r"s, {"a\n\rb"}},
      // Ctrl-Z is the end of the file, whatever follows it.
      {"a\r\n\x1a" "b\r\n", {"a"}},
      {"a\x1a" "b\r\n", {"a"}},
      {"\x1a", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadLines(c.bytes), c.lines) << testing::PrintToString(c.bytes);
  }
}

// The buffer ends between the carriage return and its line feed, and a line
// spans several buffers.
TEST_F(FilesTest, LinesAcrossBufferRefills) {
  const std::string first(kInputBufferSize - 1, 'x');
  const std::string second(3 * kInputBufferSize + 5, 'y');
  EXPECT_EQ(ReadLines(first + "\r\n" + second + "\r\nz"), (Lines{first, second, "z"}));
}

// Random files of ordinary bytes and the four that lines treat specially,
// against the rules taken one byte at a time: the search that looks at
// eight bytes at once must find every special byte where it stands.
TEST_F(FilesTest, LinesOfRandomBytesAsByteByByte) {
  const auto plain = [](const std::string& bytes) {
    Lines lines;
    std::size_t i = 0;
    while (i < bytes.size() && bytes[i] != '\x1a') {
      std::string line;
      bool after_line_feed = false;
      for (; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\0') continue;
        if (c == '\x1a') break;
        if (c == '\r' && !after_line_feed) {
          ++i;
          if (i < bytes.size() && bytes[i] == '\n') ++i;
          break;
        }
        line += c;
        after_line_feed = c == '\n';
      }
      lines.push_back(line);
    }
    return lines;
  };
  std::mt19937 random(17);
  const char alphabet[] = {'a', 'b', ' ', '1', '\0', '\n', '\r', '\x1a', '\x80', '\xff'};
  for (int n = 0; n < 300; ++n) {
    std::string bytes;
    const int length = static_cast<int>(random() % 400);
    for (int i = 0; i < length; ++i) {
      // Mostly ordinary bytes, so that runs of them cross eight-byte words.
      const unsigned pick = random() % 40;
      bytes += pick < std::size(alphabet) ? alphabet[pick] : static_cast<char>('c' + pick % 20);
    }
    EXPECT_EQ(ReadLines(bytes), plain(bytes)) << testing::PrintToString(bytes);
  }
}

TEST_F(FilesTest, AtEndOfFileLooksWithoutTaking) {
  struct Case {
    std::string bytes;
    const char* first;
    INTEGER end_after_first;
  };
  const Case cases[] = {
      {"x\r\n", "x", -1},
      {"x", "x", -1},
      {"x\r\n\x1a", "x", -1},
      {"x\r\n\x1a\r\n", "x", -1},
      {"x\r\ny", "x", 0},
      {"x\r\n\0"s, "x", 0},  // a NUL is a character, though dropped from lines
  };
  for (const Case& c : cases) {
    Put("eof.txt", c.bytes);
    OpenInput(Path("eof.txt"), 1);
    EXPECT_EQ(AtEndOfFile(1), 0);
    EXPECT_EQ(AtEndOfFile(1), 0);
    std::string line;
    ReadRecord(1, line);
    EXPECT_EQ(line, c.first);
    EXPECT_EQ(AtEndOfFile(1), c.end_after_first) << testing::PrintToString(c.bytes);
    CloseFiles({1});
  }
}

TEST_F(FilesTest, ReadingPastTheEndKeepsTheLine) {
  for (const std::string& bytes : {""s, "\x1a" "x"s, "last"s}) {
    Put("end.txt", bytes);
    OpenInput(Path("end.txt"), 1);
    std::string line = "old";
    if (bytes == "last") ReadRecord(1, line);
    const std::string before = line;
    EXPECT_EQ(AtEndOfFile(1), -1);
    EXPECT_EQ(ErrorOf([&] { ReadRecord(1, line); }), 62);
    EXPECT_EQ(line, before);
    CloseFiles({1});
  }
}

TEST_F(FilesTest, OpenErrors) {
  Put("plain.txt", "x");
  std::filesystem::create_directory(Path("sub"));
  struct Case {
    std::string name;
    int channel;
    int input_error;
    int output_error;
  };
  const Case cases[] = {
      {"", 1, 52, 52},
      {Path("plain.txt"), 0, 52, 52},
      {Path("plain.txt"), 256, 52, 52},
      {Path("A*.DAT"), 1, 64, 64},
      {Path("missing.dat"), 1, 53, 0},
      {Path("nodir/x.dat"), 1, 76, 76},
      {Path("plain.txt/x.dat"), 1, 76, 76},
      {Path("sub"), 1, 75, 75},  // a directory is not a file
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ErrorOf([&] { OpenInput(c.name, c.channel); }), c.input_error) << c.name;
    CloseFiles();
    EXPECT_EQ(ErrorOf([&] { OpenOutput(c.name, c.channel); }), c.output_error) << c.name;
    CloseFiles();
  }
}

TEST_F(FilesTest, AlreadyOpen) {
  Put("a.txt", "keep\r\n");
  std::filesystem::create_hard_link(Path("a.txt"), Path("b.txt"));
  OpenInput(Path("a.txt"), 1);
  // The channel is taken, whatever the file.
  EXPECT_EQ(ErrorOf([&] { OpenInput(Path("b.txt"), 1); }), 55);
  EXPECT_EQ(ErrorOf([&] { OpenOutput(Path("new.txt"), 1); }), 55);
  // The same file on another channel, by any name, cannot be written.
  EXPECT_EQ(ErrorOf([&] { OpenOutput(Path("A.TXT"), 3); }), 55);
  EXPECT_EQ(ErrorOf([&] { OpenOutput(Path("b.txt"), 3); }), 55);
  // Reading it twice is fine.
  EXPECT_EQ(ErrorOf([&] { OpenInput(Path("b.txt"), 2); }), 0);
  CloseFiles();
  EXPECT_EQ(Get("a.txt"), "keep\r\n");
  // A failed open leaves the channel free.
  EXPECT_EQ(ErrorOf([&] { OpenInput(Path("missing"), 4); }), 53);
  EXPECT_EQ(ErrorOf([&] { OpenInput(Path("a.txt"), 4); }), 0);
}

// As an unprivileged user in a child process: root may open any file. The
// directory is open to all, so that only the file's own rights refuse.
TEST_F(FilesTest, AccessDenied) {
  Put("locked.txt", "x");
  ::chmod(Path("locked.txt").c_str(), 0);
  ::chmod(dir_.c_str(), 0755);
  EXPECT_EQ(AsUnprivileged([&] { return ErrorOf([&] { OpenInput(Path("locked.txt"), 1); }); }), 75);
  EXPECT_EQ(AsUnprivileged([&] { return ErrorOf([&] { OpenOutput(Path("locked.txt"), 1); }); }), 75);
  EXPECT_EQ(Get("locked.txt"), "x");
}

TEST_F(FilesTest, ChannelModeErrors) {
  Put("in.txt", "x");
  OpenInput(Path("in.txt"), 1);
  OpenOutput(Path("out.txt"), 3);
  EXPECT_EQ(ErrorOf([] { Channel(1); }), 54);
  EXPECT_EQ(ErrorOf([] { Channel(2); }), 52);
  EXPECT_EQ(ErrorOf([] { Channel(0); }), 52);
  EXPECT_EQ(ErrorOf([] { AtEndOfFile(3); }), 54);
  EXPECT_EQ(ErrorOf([] { AtEndOfFile(2); }), 52);
  std::string line;
  EXPECT_EQ(ErrorOf([&] { ReadRecord(3, line); }), 62);
  EXPECT_EQ(ErrorOf([&] { ReadRecord(2, line); }), 52);
  EXPECT_EQ(ErrorOf([&] { ReadRecord(256, line); }), 52);
  // A target kept past the close of its channel refuses to write.
  Target& report = Channel(3);
  CloseFiles({3});
  EXPECT_EQ(ErrorOf([&] { report.Write("x"); }), 52);
  // Free channels are skipped; a number outside the table is not.
  EXPECT_EQ(ErrorOf([] { CloseFiles({3, 7}); }), 0);
  EXPECT_EQ(ErrorOf([] { CloseFiles({300}); }), 52);
  EXPECT_EQ(AtEndOfFile(1), 0);  // closing 3 left 1 open
}

TEST_F(FilesTest, OutputStatementsMakeLines) {
  OpenOutput(Path("report.txt"), 3);
  Target& report = Channel(3);
  EXPECT_EQ(report.Width(), 255);
  report.Write("YEAR");  // a statement ending joined
  report.Write("  1971");
  report.LineEnd();
  report.LineEnd();
  CloseFiles({3});
  EXPECT_EQ(Get("report.txt"), "YEAR  1971\r\n\r\n");
}

TEST_F(FilesTest, ColumnIsAnEightBitCountOfPrintingCharacters) {
  struct Case {
    std::string text;
    int column;
  };
  const Case cases[] = {
      {"", 0},
      {"abc", 3},
      {"abc\r", 0},
      {"abc\r\nde", 2},
      {"ab\n", 2},
      {"a\tb\x1b", 2},
      {"\xe9\xff", 2},
      {std::string(255, 'x'), 255},
      {std::string(256, 'x'), 0},
      {std::string(600, 'x'), 600 - 512},
  };
  for (const Case& c : cases) {
    OpenOutput(Path("col.txt"), 3);
    Channel(3).Write(c.text);
    EXPECT_EQ(Channel(3).Column(), c.column) << testing::PrintToString(c.text);
    Channel(3).LineEnd();
    EXPECT_EQ(Channel(3).Column(), 0);
    CloseFiles({3});
  }
}

// The old contents stay until the first write to the disk (a full buffer)
// or the close.
TEST_F(FilesTest, OldContentsGoAtTheFirstDiskWrite) {
  const std::string old = "OLD CONTENTS\r\n";
  Put("r.txt", old);
  OpenOutput(Path("r.txt"), 3);
  EXPECT_EQ(Get("r.txt"), old);
  CloseFiles({3});
  EXPECT_EQ(Get("r.txt"), "");

  Put("r.txt", old);
  OpenOutput(Path("r.txt"), 3);
  Channel(3).Write(std::string(kOutputBufferSize - 1, 'a'));
  EXPECT_EQ(Get("r.txt"), old);
  Channel(3).Write("b");
  EXPECT_EQ(Get("r.txt"), std::string(kOutputBufferSize - 1, 'a') + "b");
  Channel(3).Write("c");
  EXPECT_EQ(Get("r.txt").size(), kOutputBufferSize);
  CloseFiles({3});
  EXPECT_EQ(Get("r.txt"), std::string(kOutputBufferSize - 1, 'a') + "bc");
}

TEST_F(FilesTest, NamesMatchedWithoutRegardToCase) {
  Put("sites.dat", "1 2\r\n");
  std::filesystem::create_directory(Path("Data"));
  Put("Data/report.txt", "old");
  ASSERT_EQ(::chdir(dir_.c_str()), 0);
  std::string line;
  OpenInput("SITES.DAT", 1);  // relative to the current directory
  ReadRecord(1, line);
  EXPECT_EQ(line, "1 2");
  // Both separators; an existing file is written under its own spelling.
  OpenOutput("DATA\\REPORT.TXT", 3);
  Channel(3).Write("new");
  // A new file gets the letters as typed, in the 8.3 form.
  OpenOutput(dir_ + "\\Data/Summary.Text", 4);
  OpenOutput("Data/LongReportName", 5);
  CloseFiles();
  ASSERT_EQ(::chdir("/"), 0);
  EXPECT_EQ(Get("Data/report.txt"), "new");
  EXPECT_TRUE(std::filesystem::exists(Path("Data/Summary.Tex")));
  EXPECT_TRUE(std::filesystem::exists(Path("Data/LongRepo.rtN")));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Path("Data")),
                          std::filesystem::directory_iterator()),
            3);
}

TEST_F(FilesTest, DiskFull) {
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  OpenOutput("/dev/full", 3);
  EXPECT_EQ(ErrorOf([] { Channel(3).Write(std::string(kOutputBufferSize, 'x')); }), 61);
  Channel(3).Write("tail");
  EXPECT_EQ(ErrorOf([] { CloseFiles({3}); }), 61);
  EXPECT_EQ(ErrorOf([] { Channel(3); }), 52);  // closed all the same
}

// However a run ends, its open channels are closed and their buffers written.
TEST_F(FilesTest, EndOfRunClosesEveryChannel) {
  static std::string report;
  SetReportHooks({.write = [](std::string_view text) { report += text; }});
  constexpr ProgramInfo kProgram{"FILES   ", {}, 1};
  for (const bool fatal : {false, true}) {
    const std::string name = Path(fatal ? "fatal.txt" : "normal.txt");
    RunMainFlow(kProgram, 0, [&](int) -> int {
      OpenOutput(name, 3);
      Channel(3).Write("kept");
      if (fatal) RunError(5);
      ProgramEnd();
    });
    EXPECT_EQ(ErrorOf([] { Channel(3); }), 52);
    EXPECT_EQ(Get(fatal ? "fatal.txt" : "normal.txt"), "kept");
  }
  SetReportHooks({});
  EXPECT_NE(report.find("Illegal function call"), std::string::npos);
}

}  // namespace
}  // namespace textio
