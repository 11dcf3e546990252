// Both programs where they meet the real system: the files they take for a
// name, the limits and descriptors they are started with, the signals a
// failing write would bring, memory running out, and two runs at once. Each
// case runs the built program as a child in a scratch directory and checks
// its exit status, its standard output and the bytes left in the files.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <new>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/run_program.hpp"
#include "textio/run/mainflow.hpp"

namespace {

using ::testing::MatchesRegex;
using testing_support::BuiltProgram;
using testing_support::ProgramResult;
using testing_support::ReadFixture;
using testing_support::FatalReportPattern;
using testing_support::RunProgram;
using testing_support::ScratchDir;

const std::string kPatchsum = BuiltProgram("patchsum/patchsum");
const std::string kHulrep = BuiltProgram("hulrep/hulrep");

const std::string kPatchsumModule = "PATCHSUM";
const std::string kHulrepModule = "HULREP  ";

// The worked example for PATCHSUM, the metres example for HULREP (answer M).
const std::string kWorkedSites = ReadFixture("patchsum/worked.sites");
const std::string kWorkedReport = ReadFixture("patchsum/worked.expected");
const std::string kOtherSites = ReadFixture("patchsum/text_years.sites");  // ends in empty lines
const std::string kOtherReport = ReadFixture("patchsum/text_years.expected");
const std::string kMetresSites = ReadFixture("hulrep/metres.sites");
const std::string kMetresReport = ReadFixture("hulrep/metres.expected");

// A total of 0: the first year's share fails after its year and area are
// written.
const std::string kZeroSites = "0 0\r\n100 0\r\n\r\n1990 1 0\r\n";
const std::string kPatchsumZeroReport =
    "TOTAL AREA =   0 \r\n\r\nYEAR          AREA          AREA/TOTAL          # FIRES\r\n"
    "1990           1 " + std::string(11, ' ');

// The head of a report (its first three lines) and the rest.
std::pair<std::string, std::string> SplitHead(const std::string& report) {
  std::size_t end = 0;
  for (int line = 0; line < 3; ++line) end = report.find("\r\n", end) + 2;
  return {report.substr(0, end), report.substr(end)};
}

// A site file whose year records are the example's, `times` over, and the
// report they make: its head, then its year lines `times` over.
std::string RepeatedYears(const std::string& sites, int times) {
  const std::size_t separator = sites.find("\r\n\r\n") + 4;
  std::string file = sites.substr(0, separator);
  for (int i = 0; i < times; ++i) file += sites.substr(separator);
  return file;
}
std::string RepeatedReport(const std::string& report, int times) {
  const auto [head, years] = SplitHead(report);
  std::string file = head;
  for (int i = 0; i < times; ++i) file += years;
  return file;
}

constexpr const char* kMissing = "\x01missing";  // a file that must not exist afterwards

using Files = std::vector<std::pair<std::string, std::string>>;

struct FileCase {
  std::string label;
  std::string program;
  Files before;  // written first; a name ending in '/' is a directory
  std::vector<std::string> args;
  std::string input;
  int status;
  std::string out;  // pattern of standard output
  Files after;      // the bytes each file holds afterwards, or kMissing
  std::function<void()> in_child = {};
  bool limits_address_space = false;  // in_child limits the run's address space
};

void WriteFiles(const ScratchDir& dir, const Files& files) {
  for (const auto& [name, bytes] : files) {
    if (name.back() == '/') {
      std::filesystem::create_directories(dir.path() / name);
    } else {
      std::filesystem::create_directories((dir.path() / name).parent_path());
      dir.Write(name, bytes);
    }
  }
}

void ExpectFiles(const ScratchDir& dir, const Files& files) {
  for (const auto& [name, bytes] : files) {
    if (bytes == kMissing) {
      EXPECT_FALSE(dir.Exists(name)) << name;
    } else {
      EXPECT_EQ(dir.Read(name), bytes) << name;
    }
  }
}

class FileSafety : public ::testing::TestWithParam<FileCase> {};

TEST_P(FileSafety, StatusMessageAndFilesLeft) {
  const FileCase& c = GetParam();
  if (c.limits_address_space && testing_support::Emulated()) {
    GTEST_SKIP() << "qemu-user keeps address-space limits to itself: none reaches the program";
  }
  ScratchDir dir;
  WriteFiles(dir, c.before);
  const ProgramResult result = RunProgram(c.program, c.args, dir.path(), c.input, c.in_child);
  EXPECT_EQ(result.status, c.status) << result.out;
  EXPECT_THAT(result.out, MatchesRegex(c.out));
  ExpectFiles(dir, c.after);
}

auto Label() {
  return [](const auto& info) { return info.param.label; };
}

// --- A directory entry stands for a name only when it is that name. -------

std::vector<FileCase> NeighbourCases() {
  std::vector<FileCase> cases;
  // Entries that only shorten to PATCHSUM.DAT are other files.
  const char* report_neighbours[] = {"PATCHSUM.DAT.bak", "patchsum_2023.dat", "PatchSum-1999.Dat",
                                     "patchsum.data",    "PATCHSUM.DAT~",     "patchsumold.dat"};
  int number = 0;
  for (const char* neighbour : report_neighbours) {
    cases.push_back({"PatchsumReportBeside" + std::to_string(++number), kPatchsum,
                     {{"sites.dat", kWorkedSites}, {neighbour, "kept"}}, {"sites.dat"}, "", 0, "",
                     {{"PATCHSUM.DAT", kWorkedReport}, {neighbour, "kept"}}});
  }
  const std::string not_found_patchsum = FatalReportPattern("Input past end of file", 100, kPatchsumModule);
  const std::string not_found_hulrep = FatalReportPattern("Input past end of file", 100, kHulrepModule);
  cases.push_back({"PatchsumInputNeighboursAreNotTheFile", kPatchsum,
                   {{"sites.dat.bak", kWorkedSites}, {"sites_2023.dat", kWorkedSites},
                    {"Sites.Data", kWorkedSites}},
                   {"sites.dat"}, "", 1, not_found_patchsum, {{"PATCHSUM.DAT", kMissing}}});
  cases.push_back({"PatchsumDirectoryNeighbourIsNotTheDirectory", kPatchsum,
                   {{"data.settings/sites.dat", kWorkedSites}}, {"data.set/sites.dat"}, "", 1,
                   not_found_patchsum, {{"PATCHSUM.DAT", kMissing}}});
  // The whole long name, and its 8.3 form, are still that name.
  cases.push_back({"PatchsumLongNameWhole", kPatchsum, {{"sitelist2", kWorkedSites}},
                   {"sitelist2"}, "", 0, "", {{"PATCHSUM.DAT", kWorkedReport}}});
  cases.push_back({"PatchsumLongNameShaped", kPatchsum, {{"SITELIST.2", kWorkedSites}},
                   {"sitelist2"}, "", 0, "", {{"PATCHSUM.DAT", kWorkedReport}}});
  cases.push_back({"HulrepReportBesideOrig", kHulrep,
                   {{"sites.dat", kMetresSites}, {"out.txt.orig", "kept"}}, {},
                   "sites.dat\nout.txt\nM\n", 0, "",
                   {{"out.txt", kMetresReport}, {"out.txt.orig", "kept"}}});
  // A report directory that is missing is path not found, after which the
  // unit prompt comes back and finds no further answer.
  cases.push_back({"HulrepReportDirectoryNeighbour", kHulrep,
                   {{"sites.dat", kMetresSites}, {"reports.older/", ""}}, {},
                   "sites.dat\nreports.old/out.txt\nM\n", 1,
                   FatalReportPattern("Input past end of file", 150, kHulrepModule),
                   {{"reports.older/out.txt", kMissing}}});
  // The answer M goes to the file-not-found prompt, as a name.
  cases.push_back({"HulrepInputNeighbour", kHulrep,
                   {{"sites.dat~", kMetresSites}, {"sites.dat.orig", kMetresSites}}, {"sites.dat"},
                   "M\n", 1, not_found_hulrep, {{"HULREP.DAT", kMissing}}});
  return cases;
}
INSTANTIATE_TEST_SUITE_P(Neighbours, FileSafety, ::testing::ValuesIn(NeighbourCases()), Label());

// --- A name on the command line is matched as typed. ----------------------

INSTANTIATE_TEST_SUITE_P(
    Spelling, FileSafety,
    ::testing::Values(
        FileCase{"PatchsumLowerCase", kPatchsum,
                 {{"sites.dat", kWorkedSites}, {"Sites.Dat", kOtherSites}}, {"sites.dat"}, "", 0, "",
                 {{"PATCHSUM.DAT", kWorkedReport}}},
        FileCase{"PatchsumMixedCase", kPatchsum,
                 {{"sites.dat", kWorkedSites}, {"Sites.Dat", kOtherSites}}, {"Sites.Dat"}, "", 0, "",
                 {{"PATCHSUM.DAT", kOtherReport}}},
        // Typed in neither spelling: the first in byte order, as before.
        FileCase{"PatchsumOtherCase", kPatchsum,
                 {{"sites.dat", kWorkedSites}, {"Sites.Dat", kOtherSites}}, {"SITES.dat"}, "", 0, "",
                 {{"PATCHSUM.DAT", kOtherReport}}},
        FileCase{"HulrepLowerCase", kHulrep,
                 {{"sites.dat", kMetresSites}, {"Sites.Dat", kZeroSites}}, {"sites.dat"}, "M\n", 0,
                 "", {{"HULREP.DAT", kMetresReport}}}),
    Label());

// --- Limits, descriptors and signals the programs are started with. -------

// Standard output a pipe that nobody reads any more.
void BreakStandardOutput() {
  int ends[2];
  if (::pipe(ends) != 0) ::_exit(125);
  ::close(ends[0]);
  ::dup2(ends[1], STDOUT_FILENO);
  ::close(ends[1]);
}

std::function<void()> Limit(int resource, rlim_t bytes) {
  return [resource, bytes] {
    const rlimit limit{bytes, bytes};
    if (::setrlimit(resource, &limit) != 0) ::_exit(125);
  };
}

std::function<void()> Close(std::vector<int> fds) {
  return [fds] {
    for (int fd : fds) ::close(fd);
  };
}

// The fatal report cannot be delivered; the run still closes its report.
INSTANTIATE_TEST_SUITE_P(
    BrokenPipe, FileSafety,
    ::testing::Values(
        FileCase{"PatchsumFatalReport", kPatchsum,
                 {{"ZERO.DAT", kZeroSites}, {"PATCHSUM.DAT", kWorkedReport}}, {"ZERO.DAT"}, "", 1,
                 "", {{"PATCHSUM.DAT", kPatchsumZeroReport}}, BreakStandardOutput},
        FileCase{"HulrepFatalReport", kHulrep, {{"ZERO.DAT", kZeroSites}}, {"ZERO.DAT"}, "M\n", 1,
                 "", {{"HULREP.DAT", "TOTAL AREA =    0.00\r\n\r\nYEAR   AREA  AREA% #FIRES\r\n1990   0.10"}},
                 BreakStandardOutput}),
    Label());

// Writes past the file-size limit are error 61, not a kill: the report keeps
// the 4096 bytes the limit let through.
constexpr rlim_t kFileSizeLimit = 4096;
INSTANTIATE_TEST_SUITE_P(
    FileSizeLimit, FileSafety,
    ::testing::Values(
        FileCase{"Patchsum", kPatchsum, {{"sites.dat", RepeatedYears(kWorkedSites, 60)}},
                 {"sites.dat"}, "", 1, FatalReportPattern("Disk full", 200, kPatchsumModule),
                 {{"PATCHSUM.DAT", RepeatedReport(kWorkedReport, 60).substr(0, kFileSizeLimit)}},
                 Limit(RLIMIT_FSIZE, kFileSizeLimit)},
        // HULREP takes the error to its unit prompt, which has no answer left.
        FileCase{"Hulrep", kHulrep, {{"sites.dat", RepeatedYears(kMetresSites, 60)}},
                 {"sites.dat"}, "M\n", 1, FatalReportPattern("Input past end of file", 150, kHulrepModule),
                 {{"HULREP.DAT", RepeatedReport(kMetresReport, 60).substr(0, kFileSizeLimit)}},
                 Limit(RLIMIT_FSIZE, kFileSizeLimit)}),
    Label());

// A closed standard descriptor is /dev/null: no file takes its number, so
// the site file is not read as the replies nor the report written as the
// fatal report.
INSTANTIATE_TEST_SUITE_P(
    ClosedDescriptors, FileSafety,
    ::testing::Values(
        FileCase{"PatchsumInputAndOutput", kPatchsum, {{"ZERO.DAT", kZeroSites}}, {"ZERO.DAT"}, "",
                 1, "", {{"PATCHSUM.DAT", kPatchsumZeroReport}}, Close({0, 1})},
        // The unit prompt meets the end of the input at once, never the
        // site file's first line (which would answer it).
        FileCase{"HulrepInput", kHulrep, {{"sites.dat", "M\r\n" + kMetresSites}}, {"sites.dat"},
                 "", 1, FatalReportPattern("Input past end of file", 100, kHulrepModule),
                 {{"HULREP.DAT", kMissing}}, Close({0})}),
    Label());

// Memory running out is error 7 at that point, the report kept with what it
// holds. A year field far larger than the address space the run may use.
// (The address sanitizer reserves far more address space than the limit and
// ends the run itself when an allocation fails: not in such builds.)
#if defined(__SANITIZE_ADDRESS__)
#define ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ADDRESS_SANITIZER 1
#endif
#endif
#if !defined(ADDRESS_SANITIZER)
constexpr rlim_t kAddressSpace = 32 << 20;
const std::string kHugeYear = "1995" + std::string(24 << 20, '1') + " 1 1 1 1 1\r\n";
INSTANTIATE_TEST_SUITE_P(
    OutOfMemory, FileSafety,
    ::testing::Values(
        FileCase{"Patchsum", kPatchsum, {{"sites.dat", kWorkedSites + kHugeYear}}, {"sites.dat"}, "",
                 1, FatalReportPattern("Out of memory", 200, kPatchsumModule), {{"PATCHSUM.DAT", kWorkedReport}},
                 Limit(RLIMIT_AS, kAddressSpace), true},
        FileCase{"Hulrep", kHulrep, {{"sites.dat", kMetresSites + kHugeYear}}, {"sites.dat"},
                 "M\n", 1, FatalReportPattern("Input past end of file", 150, kHulrepModule),
                 {{"HULREP.DAT", kMetresReport}}, Limit(RLIMIT_AS, kAddressSpace), true}),
    Label());
#endif

// The same error route in any build: std::bad_alloc in a step is error 7,
// trapped like any other, or the fatal report when nothing traps it.
enum ToyStep { kSetTrap, kWork, kHandler, kEnd };
constexpr textio::NumberedLine kToyLines[] = {{kWork, 50}, {kHandler, 100}};
constexpr textio::ProgramInfo kToy{"TOY     ", kToyLines, kEnd};

TEST(OutOfMemoryRoute, BadAllocIsError7) {
  static std::string report;
  textio::SetReportHooks({.write = [](std::string_view text) { report += text; }});
  for (const bool trapped : {true, false}) {
    report.clear();
    int handled = 0;
    const int status = textio::RunMainFlow(kToy, kSetTrap, [&](int step) -> int {
      switch (step) {
        case kSetTrap:
          textio::ErrorTrap(trapped ? kHandler : textio::kNone);
          return kWork;
        case kWork:
          throw std::bad_alloc();
        case kHandler:
          handled = textio::CurrentErrorNumber();
          return textio::ResumeAt(kEnd);
      }
      return kEnd;
    });
    EXPECT_EQ(status, trapped ? textio::kExitNormal : textio::kExitFatal);
    EXPECT_EQ(handled, trapped ? 7 : 0);
    EXPECT_THAT(report, MatchesRegex(trapped ? "" : FatalReportPattern("Out of memory", 50, "TOY     ")));
  }
  textio::SetReportHooks({});
}

// --- A report in use by another run is left to it. ------------------------

// The child holds a lock on the report before the program starts: on a
// description of its own, inherited by the program, so the program's own
// open meets it as another run's.
std::function<void()> HoldLock(const std::string& name) {
  return [name] {
    const int fd = ::open(name.c_str(), O_RDWR);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (fd < 0 || ::fcntl(fd, F_OFD_SETLK, &lock) != 0) ::_exit(125);
  };
}

INSTANTIATE_TEST_SUITE_P(
    LockedReport, FileSafety,
    ::testing::Values(
        FileCase{"Patchsum", kPatchsum,
                 {{"sites.dat", kWorkedSites}, {"PATCHSUM.DAT", "another run's report\r\n"}},
                 {"sites.dat"}, "", 1, FatalReportPattern("Permission denied", 200, kPatchsumModule),
                 {{"PATCHSUM.DAT", "another run's report\r\n"}}, HoldLock("PATCHSUM.DAT")},
        // HULREP takes it to its unit prompt, which has no answer left.
        FileCase{"Hulrep", kHulrep,
                 {{"sites.dat", kMetresSites}, {"out.rep", "another run's report\r\n"}}, {},
                 "sites.dat\nout.rep\nM\n", 1, FatalReportPattern("Input past end of file", 150, kHulrepModule),
                 {{"out.rep", "another run's report\r\n"}}, HoldLock("out.rep")}),
    Label());

struct ConcurrentCase {
  std::string label;
  std::string program;
  std::string sites[2];  // each run's own site file
  std::vector<std::string> args[2];
  std::string input[2];
  std::string report_name;
  std::string locked_out;  // pattern of the output of a run that found it locked
};

class ConcurrentRuns : public ::testing::TestWithParam<ConcurrentCase> {};

// Two runs on different site files started together, again and again: the
// report left is always one run's complete report, as the run gives it
// alone (the other's, when that one found it locked), and a run that found
// it in use says so.
TEST_P(ConcurrentRuns, LeaveOneCompleteReport) {
  const ConcurrentCase& c = GetParam();
  auto prepare = [&](const ScratchDir& dir) {
    dir.Write("first.dat", c.sites[0]);
    dir.Write("second.dat", c.sites[1]);
  };
  std::string alone[2];
  for (int run = 0; run < 2; ++run) {
    ScratchDir dir;
    prepare(dir);
    ASSERT_EQ(RunProgram(c.program, c.args[run], dir.path(), c.input[run]).status, 0);
    alone[run] = dir.Read(c.report_name);
  }
  ASSERT_NE(alone[0], alone[1]);
  constexpr int kTries = 20;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    ScratchDir dir;
    prepare(dir);
    // Both children wait for one byte each on the same pipe, written once
    // both are there: the programs start at the same moment.
    int go[2];
    ASSERT_EQ(::pipe2(go, O_CLOEXEC), 0);
    const auto wait_for_go = [&go] {
      char byte;
      if (::read(go[0], &byte, 1) != 1) ::_exit(125);
    };
    ProgramResult results[2];
    std::thread runs[2];
    for (int run = 0; run < 2; ++run) {
      runs[run] = std::thread([&, run] {
        results[run] = RunProgram(c.program, c.args[run], dir.path(), c.input[run], wait_for_go);
      });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(::write(go[1], "gg", 2), 2);
    for (std::thread& run : runs) run.join();
    ::close(go[0]);
    ::close(go[1]);
    for (const ProgramResult& result : results) {
      if (result.status != 0) {
        EXPECT_EQ(result.status, 1);
        EXPECT_THAT(result.out, MatchesRegex(c.locked_out));
      } else {
        EXPECT_EQ(result.out, "");
      }
    }
    const std::string left = dir.Read(c.report_name);
    ASSERT_TRUE(left == alone[0] || left == alone[1]) << "attempt " << attempt;
    for (int run = 0; run < 2; ++run) {
      if (results[run].status == 1) {
        ASSERT_EQ(left, alone[1 - run]) << "attempt " << attempt;
      }
    }
  }
}

constexpr int kManyYears = 2000;
INSTANTIATE_TEST_SUITE_P(
    Reports, ConcurrentRuns,
    ::testing::Values(
        ConcurrentCase{"Patchsum",
                       kPatchsum,
                       {RepeatedYears(kWorkedSites, kManyYears), RepeatedYears(kMetresSites, kManyYears)},
                       {{"first.dat"}, {"second.dat"}},
                       {"", ""},
                       "PATCHSUM.DAT",
                       FatalReportPattern("Permission denied", 200, kPatchsumModule)},
        ConcurrentCase{"Hulrep",
                       kHulrep,
                       {RepeatedYears(kMetresSites, kManyYears), RepeatedYears(kWorkedSites, kManyYears)},
                       {{}, {}},
                       {"first.dat\nout.rep\nM\n", "second.dat\nout.rep\nM\n"},
                       "out.rep",
                       FatalReportPattern("Input past end of file", 150, kHulrepModule)}),
    [](const auto& info) { return info.param.label; });

}  // namespace
