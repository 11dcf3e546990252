// sitehull's output on real files, run as root and as an unprivileged user:
// links of both kinds, modes and groups, write protection, descriptors named
// as files, the output fed back into the input, and the stop signals during
// a run with -o. Each case checks the status, the bytes of every file
// involved, the links afterwards and that no temporary is left.
#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/sitehull_support.hpp"
#include "tests/unprivileged.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::ReadFixture;
using testing_support::RunSitehull;
using testing_support::ScratchDir;

const std::string kSites = ReadFixture("patchsum/worked.sites");
constexpr const char* kTable = "<the table>";  // stands for the table of kSites

struct FileSpec {
  std::string name;
  std::string bytes;  // kTable for the table
  mode_t mode = 0644;
  bool root_group = false;  // owned by root:nogroup, not by the user who runs
};

struct OutputCase {
  std::string label;
  std::vector<FileSpec> files;  // made before the run, owned by the user who runs
  std::vector<std::pair<std::string, std::string>> symlinks;   // name, target
  std::vector<std::pair<std::string, std::string>> hardlinks;  // new name, file
  std::vector<std::string> args;
  std::string stdin_file;   // standard input from this file instead of a pipe
  std::string stdout_file;  // standard output appended to this file
  int status;
  std::vector<FileSpec> after;  // bytes and modes afterwards; every file of the directory
  std::string message;          // standard error's first line
  friend void PrintTo(const OutputCase& c, std::ostream* os) { *os << c.label; }
};

enum class Runner { kRoot, kNobody };
void PrintTo(Runner runner, std::ostream* os) { *os << (runner == Runner::kRoot ? "root" : "nobody"); }

struct RunnerIds {
  uid_t uid;
  gid_t gid;
};

RunnerIds IdsOf(Runner runner) {
  if (runner == Runner::kRoot || ::geteuid() != 0) return {::geteuid(), ::getegid()};
  const passwd* nobody = ::getpwnam("nobody");
  const group* nogroup = ::getgrnam("nogroup");
  return {nobody->pw_uid, nogroup != nullptr ? nogroup->gr_gid : nobody->pw_gid};
}

gid_t NoGroup() {
  const group* nogroup = ::getgrnam("nogroup");
  return nogroup != nullptr ? nogroup->gr_gid : 65534;
}

class SitehullOutput : public ::testing::TestWithParam<std::tuple<OutputCase, Runner>> {};

TEST_P(SitehullOutput, LeavesEveryFileAsItShould) {
  const auto& [c, runner] = GetParam();
  const RunnerIds ids = IdsOf(runner);
  ScratchDir dir;
  // The directory anyone may write, so the unprivileged user can make a
  // temporary there; the files decide what may be written.
  fs::permissions(dir.path(), fs::perms::all);
  const std::string table = RunSitehull({"table", "-"}, dir.path(), kSites).out;
  ASSERT_FALSE(table.empty());
  const auto bytes_of = [&](std::string bytes) {
    if (const auto at = bytes.find(kTable); at != std::string::npos) bytes.replace(at, std::string(kTable).size(), table);
    return bytes;
  };
  for (const FileSpec& file : c.files) {
    dir.Write(file.name, bytes_of(file.bytes));
    const std::string path = dir.path() / file.name;
    ASSERT_EQ(::chown(path.c_str(), file.root_group ? 0 : ids.uid, file.root_group ? NoGroup() : ids.gid), 0);
    ASSERT_EQ(::chmod(path.c_str(), file.mode), 0);
  }
  for (const auto& [name, target] : c.symlinks) fs::create_symlink(target, dir.path() / name);
  for (const auto& [name, file] : c.hardlinks) fs::create_hard_link(dir.path() / file, dir.path() / name);

  const std::string in_path = c.stdin_file.empty() ? "" : (dir.path() / c.stdin_file).string();
  const std::string out_path = c.stdout_file.empty() ? "" : (dir.path() / c.stdout_file).string();
  const auto result = RunSitehull(c.args, dir.path(), kSites, [&] {
    if (!in_path.empty()) ::dup2(::open(in_path.c_str(), O_RDONLY), STDIN_FILENO);
    if (!out_path.empty()) ::dup2(::open(out_path.c_str(), O_WRONLY | O_APPEND), STDOUT_FILENO);
    if (runner == Runner::kNobody && !testing_support::DropToUnprivileged()) ::_exit(125);
  });
  EXPECT_EQ(result.status, c.status) << result.err;
  EXPECT_EQ(result.err.substr(0, result.err.find('\n')), c.message);

  std::vector<std::string> expected_names;
  for (const FileSpec& file : c.after) expected_names.push_back(file.name);
  for (const auto& link : c.symlinks) expected_names.push_back(link.first);
  std::sort(expected_names.begin(), expected_names.end());
  EXPECT_EQ(dir.Names(), expected_names);  // no temporary left, no link replaced by a file

  for (const auto& [name, target] : c.symlinks) {
    EXPECT_TRUE(fs::is_symlink(dir.path() / name)) << name;
    EXPECT_EQ(fs::read_symlink(dir.path() / name), target) << name;
  }
  for (const FileSpec& file : c.after) {
    const std::string path = dir.path() / file.name;
    EXPECT_EQ(dir.Read(file.name), bytes_of(file.bytes)) << file.name;
    struct stat status {};
    ASSERT_EQ(::lstat(path.c_str(), &status), 0) << file.name;
    EXPECT_EQ(status.st_mode & 07777, file.mode) << file.name;
    if (file.root_group) {
      EXPECT_EQ(status.st_gid, NoGroup()) << file.name;
    }
  }
  for (const auto& [name, file] : c.hardlinks) {
    EXPECT_EQ(fs::hard_link_count(dir.path() / name), 2u);
    EXPECT_TRUE(fs::equivalent(dir.path() / name, dir.path() / file));
  }
}

const std::string kOld = "earlier text\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, SitehullOutput,
    ::testing::Combine(
        ::testing::Values(
            // The file the link names is replaced; the link stays a link.
            OutputCase{"LinkToFile",
                       {{"s.dat", kSites}, {"target.csv", kOld}},
                       {{"link.csv", "target.csv"}},
                       {},
                       {"table", "s.dat", "-o", "link.csv"},
                       "",
                       "",
                       0,
                       {{"s.dat", kSites}, {"target.csv", kTable}},
                       ""},
            // A link into /proc names standard output itself, which the
            // shell has redirected (>>): the output goes there, after what
            // the file held.
            OutputCase{"LinkToOwnStandardOutput",
                       {{"s.dat", kSites}, {"out.csv", kOld}},
                       {{"link.csv", "/proc/self/fd/1"}},
                       {},
                       {"table", "s.dat", "-o", "link.csv"},
                       "",
                       "out.csv",
                       0,
                       {{"s.dat", kSites}, {"out.csv", kOld + kTable}},
                       ""},
            OutputCase{"PrivateFile",
                       {{"s.dat", kSites}, {"out.csv", kOld, 0600}},
                       {},
                       {},
                       {"table", "s.dat", "-o", "out.csv"},
                       "",
                       "",
                       0,
                       {{"s.dat", kSites}, {"out.csv", kTable, 0600}},
                       ""},
            OutputCase{"GroupFile",
                       {{"s.dat", kSites}, {"out.csv", kOld, 0660, true}},
                       {},
                       {},
                       {"table", "s.dat", "-o", "out.csv"},
                       "",
                       "",
                       0,
                       {{"s.dat", kSites}, {"out.csv", kTable, 0660, true}},
                       ""},
            // Every link of the file sees the new text.
            OutputCase{"HardLinkedFile",
                       {{"s.dat", kSites}, {"out.csv", kOld}},
                       {},
                       {{"other.csv", "out.csv"}},
                       {"table", "s.dat", "-o", "out.csv"},
                       "",
                       "",
                       0,
                       {{"s.dat", kSites}, {"out.csv", kTable}, {"other.csv", kTable}},
                       ""},
            OutputCase{"StandardOutputAppendedToInput",
                       {{"s.dat", kSites}},
                       {},
                       {},
                       {"table", "s.dat"},
                       "",
                       "s.dat",
                       2,
                       {{"s.dat", kSites}},
                       "sitehull: the output is the site file itself"},
            OutputCase{"StandardInputIsOutput",
                       {{"s.dat", kSites}},
                       {},
                       {},
                       {"table", "-", "-o", "s.dat"},
                       "s.dat",
                       "",
                       2,
                       {{"s.dat", kSites}},
                       "sitehull: the output is the site file itself"},
            OutputCase{"LinkToInput",
                       {{"s.dat", kSites}},
                       {{"link.csv", "s.dat"}},
                       {},
                       {"table", "s.dat", "-o", "link.csv"},
                       "",
                       "",
                       2,
                       {{"s.dat", kSites}},
                       "sitehull: the output is the site file itself"}),
        ::testing::Values(Runner::kRoot, Runner::kNobody)),
    [](const auto& info) {
      return std::get<0>(info.param).label + (std::get<1>(info.param) == Runner::kRoot ? "AsRoot" : "AsNobody");
    });

// Write protection: the unprivileged user's read-only file is refused with
// the system's reason and left as it was; root may write it, as the shell's
// > would, and the replacement keeps its mode.
TEST(SitehullOutput, RefusesAFileTheUserMayNotWrite) {
  for (const Runner runner : {Runner::kNobody, Runner::kRoot}) {
    const RunnerIds ids = IdsOf(runner);
    ScratchDir dir;
    fs::permissions(dir.path(), fs::perms::all);
    dir.Write("s.dat", kSites);
    dir.Write("read-only.csv", kOld);
    const std::string path = dir.path() / "read-only.csv";
    ASSERT_EQ(::chown(path.c_str(), ids.uid, ids.gid), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    const auto result = RunSitehull({"table", "s.dat", "-o", "read-only.csv"}, dir.path(), "", [&] {
      if (runner == Runner::kNobody && !testing_support::DropToUnprivileged()) ::_exit(125);
    });
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"read-only.csv", "s.dat"}));
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0444u);
    if (runner == Runner::kNobody && ::geteuid() == 0) {
      EXPECT_EQ(result.status, 1);
      EXPECT_EQ(result.err, "sitehull: read-only.csv: Permission denied\n");
      EXPECT_EQ(dir.Read("read-only.csv"), kOld);
    } else if (::geteuid() == 0) {
      EXPECT_EQ(result.status, 0) << result.err;
      EXPECT_EQ(dir.Read("read-only.csv"), RunSitehull({"table", "s.dat"}, dir.path()).out);
    }
  }
}

// The system's own /dev/stdout, a link to /proc/self/fd/1, with standard
// output redirected to a file: the file gets the output and the link stays.
// In a private mount namespace with a /dev of its own, so that a fault
// could only ever replace that copy.
TEST(SitehullOutput, WritesDevStdoutThroughTheDescriptor) {
  if (::geteuid() != 0) GTEST_SKIP() << "a private /dev needs root";
  ScratchDir dir;
  dir.Write("s.dat", kSites);
  dir.Write("out.csv", "");
  const std::string out_path = dir.path() / "out.csv";
  const auto result = RunSitehull({"table", "s.dat", "-o", "/dev/stdout"}, dir.path(), "", [&] {
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("none", "/dev", "tmpfs", 0, nullptr) != 0 || ::symlink("/proc/self/fd/1", "/dev/stdout") != 0) {
      ::_exit(124);
    }
    ::dup2(::open(out_path.c_str(), O_WRONLY | O_APPEND), STDOUT_FILENO);
  });
  if (result.status == 124) GTEST_SKIP() << "no private mount namespace here";
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(dir.Read("out.csv"), RunSitehull({"table", "s.dat"}, dir.path()).out);
  EXPECT_TRUE(fs::is_symlink("/dev/stdout"));
}

// A stop signal while the run waits for more of its input, with -o: the
// run ends by that signal and leaves no temporary and no output file.
TEST(SitehullOutput, StopSignalLeavesNoTemporary) {
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal_number);
    ScratchDir dir;
    const std::string fifo = dir.path() / "sites.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::setsid();
      if (::chdir(dir.path().c_str()) != 0) ::_exit(126);
      testing_support::ExecProgram(testing_support::kSitehull, {"table", "sites.fifo", "-o", "out.csv"});
    }
    const int writer = ::open(fifo.c_str(), O_WRONLY);  // waits for the run to open it
    ASSERT_GE(writer, 0);
    const std::string start = kSites.substr(0, kSites.find("\r\n\r\n") + 4) + "1990 1 1 1 1\r\n";
    ASSERT_EQ(::write(writer, start.data(), start.size()), static_cast<ssize_t>(start.size()));
    // The temporary is there once the output is open; the run then waits.
    const auto temporary_made = [&] { return dir.Names().size() == 2; };
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!temporary_made() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(2ms);
    ASSERT_TRUE(temporary_made());
    std::this_thread::sleep_for(50ms);
    ::kill(pid, signal_number);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ::close(writer);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << status;
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"sites.fifo"});
  }
}

// The svg pages with -o naming standard output's descriptor, standard
// output a file: the pages are a stream's, the first page goes there with
// the note of how many follow, and no page is made beside the name.
TEST(SitehullOutput, SvgPagesThroughADescriptorAreAStreams) {
  const std::string sites = testing_support::GenerateSiteFile({7, 20, 250, 500000, 4000000, 3000, false});
  ScratchDir dir;
  dir.Write("sites.dat", sites);
  const auto stream = RunSitehull({"svg", "--quiet", "sites.dat"}, dir.path());
  ASSERT_EQ(stream.status, 0) << stream.err;
  for (const std::string name : {"/dev/fd/1", "/proc/self/fd/1"}) {
    SCOPED_TRACE(name);
    dir.Write("out.svg", "");
    const std::string out_path = dir.path() / "out.svg";
    const auto result = RunSitehull({"svg", "--quiet", "sites.dat", "-o", name}, dir.path(), "", [&] {
      ::dup2(::open(out_path.c_str(), O_WRONLY | O_APPEND), STDOUT_FILENO);
    });
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, stream.err);
    EXPECT_TRUE(dir.Read("out.svg") == stream.out) << "out.svg is not the first page";
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"out.svg", "sites.dat"}));
  }
}

// The temporaries outside the output's own directory (the GeoPackage's
// scratch directory, the report's spool) go to $TMPDIR, or /tmp when it is
// unset or empty; one that names no directory is an error of the run, on one
// line that names it, and nothing is written.
TEST(SitehullOutput, TemporariesFollowTmpdir) {
  struct Case {
    const char* command;
    const char* output;
  };
  for (const Case c : {Case{"gpkg", "out.gpkg"}, Case{"report", "out.html"}}) {
    SCOPED_TRACE(c.command);
    ScratchDir dir;
    dir.Write("s.dat", kSites);
    const auto with_tmpdir = [&](const char* value) {
      return RunSitehull({c.command, "s.dat", "-o", c.output}, dir.path(), "", [value] {
        ::setenv("TMPDIR", value, 1);
      });
    };
    const auto empty = with_tmpdir("");
    EXPECT_EQ(empty.status, 0) << empty.err;
    EXPECT_TRUE(fs::exists(dir.path() / c.output));
    fs::remove(dir.path() / c.output);
    const std::string missing = (dir.path() / "missing").string();
    const auto failed = with_tmpdir(missing.c_str());
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.err.rfind("sitehull: a temporary ", 0), 0u) << failed.err;
    EXPECT_NE(failed.err.find(" in " + missing + ": No such file or directory\n"), std::string::npos) << failed.err;
    EXPECT_EQ(std::count(failed.err.begin(), failed.err.end(), '\n'), 1) << failed.err;
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"s.dat"});
  }
}

}  // namespace
