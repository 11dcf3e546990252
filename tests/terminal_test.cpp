// The terminal as the programs meet it on a pseudo-terminal that the test
// plays (tests/pty_terminal.hpp): a terminal that answers the start's
// question late, and one that takes only 960 bytes a second.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "tests/pty_terminal.hpp"
#include "tests/run_program.hpp"

namespace {

using namespace std::chrono_literals;
using testing_support::BuiltProgram;
using testing_support::PtyProgram;
using testing_support::ReadFixture;
using testing_support::ScratchDir;

// An answer to the start's cursor question that comes after the program has
// stopped waiting for it is dropped: no bell, and the reply typed next is
// taken as typed.
TEST(Terminal, ALateCursorAnswerRingsNothing) {
  ScratchDir dir;
  dir.Write("sites.dat", ReadFixture("patchsum/worked.sites"));
  PtyProgram run(BuiltProgram("patchsum/patchsum"), {}, dir.path());
  ASSERT_TRUE(run.Started());
  ASSERT_TRUE(run.ReadUntil("\x1b[6n", 10s));
  std::this_thread::sleep_for(400ms);
  run.Type("\x1b[7;1R");
  ASSERT_TRUE(run.ReadUntil("ENTER DATA FILE NAME", 10s));
  const std::size_t answered = run.Output().size();
  run.Type("sites.dat\r");
  ASSERT_TRUE(run.ReadToEnd(20s));
  EXPECT_EQ(run.Wait(), 0);
  EXPECT_EQ(run.Output().find('\a', answered), std::string::npos) << run.Output();
  EXPECT_EQ(dir.Read("PATCHSUM.DAT"), ReadFixture("patchsum/worked.expected"));
}

// HULREP's running display on a line of 9600 baud, read at its 960 bytes a
// second: frames that the line cannot carry yet are skipped, so the last
// byte arrives soon after the run's end, and the picture is the final one.
TEST(Terminal, TheDisplayKeepsPaceWithASlowTerminal) {
  ScratchDir dir;
  const std::string fifo = (dir.path() / "sites.dat").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  PtyProgram run(BuiltProgram("hulrep/hulrep"), {"sites.dat"}, dir.path(), "xterm", B9600);
  // Years for four seconds, so that the run outlasts what the line carries
  // (the program waits in its open of the FIFO until this writer comes).
  std::thread writer([&] {
    std::ofstream sites(fifo, std::ios::binary);
    sites << "2000 0\r\n0 0\r\n0 2000\r\n\r\n";
    const auto end = std::chrono::steady_clock::now() + 4s;
    for (int year = 1000; std::chrono::steady_clock::now() < end; ++year) {
      sites << year % 10000 << " 1 1 1\r\n" << std::flush;
      std::this_thread::sleep_for(1ms);
    }
  });
  ASSERT_TRUE(run.Started());
  ASSERT_TRUE(run.ReadUntil("Enter 'F' or 'M' >>>", 20s));
  run.Type("m\r");
  auto next = std::chrono::steady_clock::now();
  const auto give_up = next + 120s;
  for (;;) {
    std::this_thread::sleep_until(next);
    next += 100ms;
    if (!run.Read(96, 0ms) || std::chrono::steady_clock::now() > give_up) break;
    run.Poll();
  }
  writer.join();
  ASSERT_EQ(run.Wait(), 0);
  const auto stale = std::chrono::duration_cast<std::chrono::milliseconds>(run.LastByte() - run.Ended());
  EXPECT_LT(stale.count(), 1000) << "the last byte came " << stale.count() << " ms after the end";
  EXPECT_NE(run.Output().find("TOTAL AREA"), std::string::npos);
}

}  // namespace
