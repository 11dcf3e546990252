#include "textio/files/line_builder.hpp"

#include <gtest/gtest.h>

#include <string>

namespace textio {
namespace {

// A pattern that tells every position apart from its neighbours, so a piece
// put in the wrong place or a lost byte shows.
char PatternAt(std::size_t i) { return static_cast<char>('!' + (i * 7 + i / 251) % 90); }

// Lines built from runs of many sizes, single bytes among them, across the
// point where pieces begin and across piece boundaries; the storage a long
// earlier line left is reused first.
TEST(LineBuilder, PutsTheLineTogetherInOrder) {
  const std::size_t piece = std::size_t{32} << 20;
  const std::size_t lengths[] = {0, 1, 1000, piece - 1, piece, piece + 1, 2 * piece + 12345};
  std::string line = "old contents";
  for (std::size_t length : lengths) {
    SCOPED_TRACE(length);
    std::string expected(length, ' ');
    for (std::size_t i = 0; i < length; ++i) expected[i] = PatternAt(i);
    LineBuilder built(line);
    std::size_t at = 0;
    for (std::size_t run = 1; at < length; run = run * 3 + 1) {
      if (run > piece) run = 1;
      const std::size_t taken = std::min(run, length - at);
      if (taken == 1) {
        built.Append(expected[at]);
      } else {
        built.Append(expected.data() + at, taken);
      }
      at += taken;
    }
    built.Finish();
    EXPECT_TRUE(line == expected) << "length " << line.size();
  }
}

}  // namespace
}  // namespace textio
