#pragma once
// Runs a built program in a directory of its own, with the given standard
// input, and collects its standard output and exit status: the frame of the
// end-to-end tests.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/emulator.hpp"
#include "tests/scratch_dir.hpp"

namespace testing_support {

struct ProgramResult {
  int status = -1;  // exit status, or 128 + signal
  std::string out;
  std::string err;  // standard error
};

// A file of the source tree (README.md, examples/sites.dat), whole.
inline std::string SourceFile(const std::string& relative) {
  return ReadFile(std::string(SITEHULL_SOURCE_DIR) + "/" + relative);
}

// A file of tests/fixtures, whole.
inline std::string ReadFixture(const std::string& relative) { return SourceFile("tests/fixtures/" + relative); }

inline std::string BuiltProgram(const std::string& relative) {
  return std::string(SITEHULL_BINARY_DIR) + "/" + relative;
}

// The words that start `program`: a built one (under the build folder)
// through the emulator in a cross build, an outside tool as it is.
inline std::vector<std::string> ProgramWords(const std::string& program) {
  std::vector<std::string> words;
  if (program.starts_with(std::string(SITEHULL_BINARY_DIR) + "/")) words = EmulatorWords();
  words.push_back(program);
  return words;
}

// In a child process: becomes `program` with `args` (status 127 if it
// cannot), a built program through the emulator in a cross build.
[[noreturn]] inline void ExecProgram(const std::string& program, const std::vector<std::string>& args) {
  std::vector<std::string> words = ProgramWords(program);
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  ::execvp(argv[0], argv.data());
  ::_exit(127);
}

// Runs `program` with `args` in `dir`, feeding `input` on standard input
// (a pipe that closes after it) and collecting standard output and standard
// error. No terminal is involved. `in_child`, when given, runs in the child
// just before the program starts, with the standard streams in place: to set
// a limit, close or replace a descriptor.
inline ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                                const std::filesystem::path& dir, const std::string& input = "",
                                const std::function<void()>& in_child = {}) {
  int in_pipe[2];
  int out_pipe[2];
  int err_pipe[2];
  if (::pipe(in_pipe) != 0 || ::pipe(out_pipe) != 0 || ::pipe(err_pipe) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in_pipe[0], STDIN_FILENO);
    ::dup2(out_pipe[1], STDOUT_FILENO);
    ::dup2(err_pipe[1], STDERR_FILENO);
    for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) ::close(fd);
    // No controlling terminal: the console model runs with nothing drawn.
    ::setsid();
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    // As from a shell: the parent ignores SIGPIPE, and an ignored signal
    // would stay ignored in the program.
    ::signal(SIGPIPE, SIG_DFL);
    if (in_child) in_child();
    ExecProgram(program, args);
  }
  ::close(in_pipe[0]);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  ::signal(SIGPIPE, SIG_IGN);  // the program may end before it read all input
  // Small inputs fit the pipe's buffer; the program reads them as it likes.
  for (size_t done = 0; done < input.size();) {
    const ssize_t n = ::write(in_pipe[1], input.data() + done, input.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  ::close(in_pipe[1]);
  ProgramResult result;
  // Both streams at once, so that neither pipe fills while the other is read.
  pollfd streams[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string* texts[2] = {&result.out, &result.err};
  char buffer[4096];
  for (int open = 2; open > 0;) {
    if (::poll(streams, 2, -1) < 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (streams[i].fd < 0 || streams[i].revents == 0) continue;
      const ssize_t n = ::read(streams[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        texts[i]->append(buffer, static_cast<size_t>(n));
      } else {
        ::close(streams[i].fd);
        streams[i].fd = -1;
        --open;
      }
    }
  }
  int wait_status = 0;
  ::waitpid(pid, &wait_status, 0);
  result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
  return result;
}

// The pattern of a fatal error report as a program writes it on standard
// output: the message, the numbered line (none when `line` is 0), the module
// name in its 8 columns, and any address.
inline std::string FatalReportPattern(const std::string& message, int line, const std::string& module) {
  return "\r\n" + message + (line != 0 ? " in line " + std::to_string(line) + " of" : " in") +
         " module " + module + " at address [0-9A-F]{4}:[0-9A-F]{4}\r\n";
}

}  // namespace testing_support
