// SIGINT, SIGTERM and SIGHUP end a run cleanly: both programs run as child
// processes without a terminal, in a scratch directory, and get the signal
// in the middle of their year loop, or while blocked reading or writing. The
// run must end promptly, by the signal, with its report on disk cut at a
// whole line: a prefix of the complete report that ends with CR LF.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/run_program.hpp"

namespace {

using namespace std::chrono_literals;
using testing_support::BuiltProgram;
using testing_support::RunProgram;
using testing_support::ScratchDir;

const std::string kHulrep = BuiltProgram("hulrep/hulrep");
const std::string kPatchsum = BuiltProgram("patchsum/patchsum");

// A site file whose year loop lasts long enough to be hit: 20 sites and
// 300,000 years.
std::string LongSiteFile() {
  std::string text;
  for (int site = 0; site < 20; ++site) {
    text += std::to_string((site * 7919) % 5000) + " " + std::to_string((site * 104729) % 5000) + "\r\n";
  }
  text += "\r\n";
  unsigned bits = 12345;
  for (int year = 0; year < 300000; ++year) {
    text += std::to_string(1900 + year % 100);
    for (int site = 0; site < 20; ++site) {
      bits = bits * 1103515245 + 12345;
      text += (bits >> 16) & 1 ? " 1" : " 0";
    }
    text += "\r\n";
  }
  return text;
}

const std::string& LongSites() {
  static const std::string text = LongSiteFile();
  return text;
}

// A running child: standard input from a pipe that the test holds open (and
// fills with `input`), standard output into a file, no controlling terminal.
class Child {
 public:
  Child(const std::string& program, const std::vector<std::string>& args,
        const std::filesystem::path& dir, const std::string& input) {
    int in[2];
    if (::pipe(in) != 0) return;
    out_path_ = (dir / ".stdout").string();
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setsid();
      ::dup2(in[0], STDIN_FILENO);
      ::close(in[0]);
      ::close(in[1]);
      const int out = ::open(out_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(out, STDOUT_FILENO);
      ::close(out);
      if (::chdir(dir.c_str()) != 0) ::_exit(126);
      testing_support::ExecProgram(program, args);
    }
    ::close(in[0]);
    input_ = in[1];
    if (!input.empty()) {
      [[maybe_unused]] const ssize_t n = ::write(input_, input.data(), input.size());
    }
  }
  ~Child() {
    if (input_ >= 0) ::close(input_);
    if (pid_ > 0 && status_ < 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  void Signal(int number) const { ::kill(pid_, number); }

  // The exit status (128 + signal for a death by a signal), or -1 when the
  // child has not ended within `limit`.
  int Wait(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (status_ < 0 && std::chrono::steady_clock::now() < deadline) {
      int wait_status = 0;
      if (::waitpid(pid_, &wait_status, WNOHANG) == pid_) {
        status_ = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
      } else {
        std::this_thread::sleep_for(2ms);
      }
    }
    return status_;
  }
  bool Running() const {
    int wait_status = 0;
    return ::waitpid(pid_, &wait_status, WNOHANG) == 0;
  }
  std::string Output() const {
    std::ifstream in(out_path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int status_ = -1;
  std::string out_path_;
};

// Polls until `file` in `dir` holds at least `bytes`; false when `child`
// ended first.
bool WaitForReport(const ScratchDir& dir, const std::string& file, std::uintmax_t bytes,
                   const Child& child) {
  std::error_code error;
  while (child.Running()) {
    if (std::filesystem::file_size(dir.path() / file, error) >= bytes && !error) return true;
    std::this_thread::sleep_for(1ms);
  }
  return false;
}

struct Program {
  std::string label;
  std::string path;
  std::string input;   // the replies on standard input
  std::string report;  // the report's name
};

const Program kPrograms[] = {
    {"PATCHSUM", kPatchsum, "", "PATCHSUM.DAT"},
    {"HULREP", kHulrep, "m\r\n", "HULREP.DAT"},
};

// In the middle of the year loop: the report holds whole lines, the first
// part of what a complete run writes, and nothing is written to standard
// output.
TEST(StopSignal, InTheYearLoopTheReportEndsOnAWholeLine) {
  for (const Program& program : kPrograms) {
    ScratchDir complete_dir;
    complete_dir.Write("sites.dat", LongSites());
    ASSERT_EQ(RunProgram(program.path, {"sites.dat"}, complete_dir.path(), program.input).status, 0);
    const std::string complete = complete_dir.Read(program.report);

    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
      SCOPED_TRACE(program.label + " signal " + std::to_string(signal_number));
      ScratchDir dir;
      dir.Write("sites.dat", LongSites());
      Child child(program.path, {"sites.dat"}, dir.path(), program.input);
      ASSERT_TRUE(WaitForReport(dir, program.report, 5000, child)) << "the run ended too soon";
      child.Signal(signal_number);
      EXPECT_EQ(child.Wait(5s), 128 + signal_number);
      const std::string report = dir.Read(program.report);
      ASSERT_GE(report.size(), 5000u);
      EXPECT_LT(report.size(), complete.size());
      EXPECT_EQ(report.substr(report.size() - 2), "\r\n");
      EXPECT_EQ(complete.compare(0, report.size(), report), 0) << "the complete report's first part";
      EXPECT_EQ(child.Output(), "");
    }
  }
}

// Blocked in a read: of a reply from a pipe that stays silent, of a site
// file from a FIFO whose writer stays silent. The run ends at once.
TEST(StopSignal, ARunBlockedInAReadEndsPromptly) {
  {
    ScratchDir dir;
    Child child(kPatchsum, {}, dir.path(), "");  // asks for the name, gets nothing
    std::this_thread::sleep_for(200ms);
    ASSERT_TRUE(child.Running());
    child.Signal(SIGTERM);
    EXPECT_EQ(child.Wait(2s), 128 + SIGTERM);
    EXPECT_FALSE(dir.Exists("PATCHSUM.DAT"));
  }
  {
    ScratchDir dir;
    const std::string fifo = (dir.path() / "sites.dat").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    Child child(kHulrep, {"sites.dat"}, dir.path(), "m\r\n");
    const int writer = ::open(fifo.c_str(), O_WRONLY);  // holds it open, writes nothing
    ASSERT_GE(writer, 0);
    std::this_thread::sleep_for(200ms);
    ASSERT_TRUE(child.Running());
    child.Signal(SIGHUP);
    EXPECT_EQ(child.Wait(2s), 128 + SIGHUP);
    ::close(writer);
  }
}

// Blocked in a write: the report is a FIFO whose reader never reads, so the
// run stops once the pipe is full. Its end cannot write either, and still
// comes at once.
TEST(StopSignal, ARunBlockedInAWriteEndsPromptly) {
  ScratchDir dir;
  dir.Write("sites.dat", LongSites());
  const std::string fifo = (dir.path() / "HULREP.DAT").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  Child child(kHulrep, {"sites.dat"}, dir.path(), "m\r\n");
  std::this_thread::sleep_for(500ms);  // far longer than filling 64 KiB takes
  ASSERT_TRUE(child.Running());
  child.Signal(SIGTERM);
  EXPECT_EQ(child.Wait(2s), 128 + SIGTERM);
  ::close(reader);
}

// Still collecting one line, from input that never makes the read wait: the
// site list of /dev/zero (its bytes are dropped, the line never ends), or a
// year record of a file whose line goes on for 64 GiB (a hole, taking no
// disk). One signal ends the run, with the report, once it is open, closed
// on its last whole line.
TEST(StopSignal, AStopBreaksOffALineThatNeverEnds) {
  constexpr std::string_view kHead = "1 1\r\n2 2\r\n3 3\r\n\r\n1990 1 1 1";
  for (const Program& program : kPrograms) {
    ScratchDir complete_dir;
    complete_dir.Write("sites.dat", std::string(kHead) + "\r\n");
    RunProgram(program.path, {"sites.dat"}, complete_dir.path(), program.input);
    const std::string complete = complete_dir.Read(program.report);
    ASSERT_FALSE(complete.empty());

    struct Case {
      const char* input;
      bool report_open;
    } const cases[] = {{"/dev/zero", false}, {"endless.dat", true}};
    for (const Case& c : cases) {
      SCOPED_TRACE(program.label + " " + c.input);
      ScratchDir dir;
      dir.Write("endless.dat", std::string(kHead));
      std::filesystem::resize_file(dir.path() / "endless.dat", std::uintmax_t{64} << 30);
      Child child(program.path, {c.input}, dir.path(), program.input);
      if (c.report_open) {
        ASSERT_TRUE(WaitForReport(dir, program.report, 0, child)) << "the run ended too soon";
      }
      std::this_thread::sleep_for(200ms);
      ASSERT_TRUE(child.Running());
      child.Signal(SIGTERM);
      EXPECT_EQ(child.Wait(5s), 128 + SIGTERM);
      EXPECT_EQ(dir.Exists(program.report), c.report_open);
      if (!c.report_open) continue;
      const std::string report = dir.Read(program.report);
      ASSERT_GE(report.size(), 2u);
      EXPECT_EQ(report.substr(report.size() - 2), "\r\n");
      EXPECT_EQ(complete.compare(0, report.size(), report), 0) << "the complete report's first part";
    }
  }
}

}  // namespace
