#include "core/fields.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/error_of.hpp"

namespace core {
namespace {

// What the reading sees of Fields: "3 '1990' '1' ones 2 3" is a count of 3,
// fields 1 and 2, and the fields that are exactly "1".
std::string Describe(const Fields& fields) {
  std::string out = std::to_string(fields.count()) + " '" + std::string(fields.First()) + "' '" +
                    std::string(fields.Second()) + "' ones";
  for (int c = 1; c <= kMaxFields; ++c) {
    if (fields.IsOne(c)) out += " " + std::to_string(c);
  }
  return out;
}

// One line split into fresh Fields.
TEST(Fields, CountsAndCutsAtBlanksOnly) {
  const struct {
    std::string line;
    std::string seen;
  } cases[] = {
      {"1 2", "2 '1' '2' ones 1"},
      {"   1 2", "2 '1' '2' ones 1"},
      {"1     2", "2 '1' '2' ones 1"},
      {"1 2 ", "3 '1' '2' ones 1"},
      {"1 2    ", "3 '1' '2' ones 1"},
      {"", "1 '' '' ones"},
      {"     ", "1 '' '' ones"},
      {"word", "1 'word' '' ones"},
      {"a\tb", "1 'a\tb' '' ones"},
      {"\x01x\r\ny 1.0", "2 '\x01x\r\ny' '1.0' ones"},
      {" 1990 1 0  1 ", "5 '1990' '1' ones 2 4"},
      // A flag is exactly "1".
      {"Y 01 1.0 1 11 +1 1\t 1", "8 'Y' '01' ones 4 8"},
      {"1234567 1 123456789012 1", "4 '1234567' '1' ones 2 4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("line \"" + c.line + "\"");
    Fields fields;
    SplitFields(c.line, fields);
    EXPECT_EQ(Describe(fields), c.seen);
  }
}

// Fields is never cleared: a later line writes only the fields it has, and
// field 2 outlives its line when the line's storage is reused, as the
// reader reuses it.
TEST(Fields, HigherFieldsKeepEarlierLines) {
  const std::string long_field(5000, '7');
  const struct {
    std::vector<std::string> lines;
    std::string seen;  // after the last line
  } cases[] = {
      {{"1 1 1 1", "0"}, "1 '0' '1' ones 2 3 4"},
      {{"5 6", ""}, "1 '' '6' ones"},
      {{"a 1 c 1", "x y "}, "3 'x' 'y' ones 4"},
      {{"a 1 1 1", "   "}, "1 '' '1' ones 2 3 4"},
      {{"1 1 1", "0 0", "2"}, "1 '2' '0' ones 3"},
      {{"1 " + long_field + " 1", "9"}, "1 '9' '" + long_field + "' ones 3"},
      {{"1 " + long_field, "9", "8"}, "1 '8' '" + long_field + "' ones"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("first line \"" + c.lines.front().substr(0, 20) + "\"");
    Fields fields;
    std::string line;
    for (const std::string& next : c.lines) {
      fields.Keep(line);
      line = next;
      SplitFields(line, fields);
    }
    EXPECT_EQ(Describe(fields), c.seen);
  }
}

// More than 100 fields: the first 100 are kept, the rest dropped.
TEST(Fields, KeepsTheFirstHundredFields) {
  auto zeros_then = [](int zeros, const std::string& tail) {
    std::string line = "1990";
    for (int i = 2; i <= zeros + 1; ++i) line += " 0";
    return line + tail;
  };
  const struct {
    std::string line;
    std::string seen;
  } cases[] = {
      {zeros_then(98, " 1"), "100 '1990' '0' ones 100"},
      {zeros_then(98, " 1   "), "100 '1990' '0' ones 100"},  // the empty 101st field is dropped
      {zeros_then(99, " 1 1 1"), "100 '1990' '0' ones"},
      {zeros_then(98, " 1" + std::string(300, ' ') + "0"), "100 '1990' '0' ones 100"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line.size());
    Fields fields;
    SplitFields(c.line, fields);
    EXPECT_EQ(Describe(fields), c.seen);
  }
}

// Fields without a limit keep every field, and a later, shorter line leaves
// the flags beyond its own fields as earlier lines set them.
TEST(Fields, WithoutALimitEveryFieldIsKept) {
  std::string line = "1990";
  for (int c = 2; c <= 3000; ++c) line += c % 1000 == 0 ? " 1" : " 0";
  Fields fields(kUnboundedFields);
  SplitFields(line, fields);
  EXPECT_EQ(fields.count(), 3000u);
  SplitFields("1991 1", fields);
  std::vector<std::size_t> ones;
  for (std::size_t c = 1; c <= 5000; ++c) {
    if (fields.IsOne(c)) ones.push_back(c);
  }
  EXPECT_EQ(ones, (std::vector<std::size_t>{2, 1000, 2000, 3000}));
  EXPECT_EQ(testing_support::ErrorOf([&] { fields.IsOne(0); }), 9);
}

// Runs of blanks and fields longer than the first few characters, where the
// splitting takes larger steps.
TEST(Fields, LongRunsOfBlanksAndLongFields) {
  const std::string blanks(37, ' ');
  const std::string digits = "123456789012345678901234567890";
  const std::string line = blanks + digits + blanks + "1" + blanks + digits + " 1" + blanks;
  Fields fields;
  SplitFields(line, fields);
  EXPECT_EQ(Describe(fields), "5 '" + digits + "' '1' ones 2 4");
}

// Random lines of flags, other short fields and runs of blanks, against a
// plain splitter that follows the rules one character at a time: the
// splitting that takes four flags at once must cut every line the same.
TEST(Fields, AsAPlainSplitterOnRandomLines) {
  const auto plain = [](const std::string& line) {
    std::vector<std::string> fields;
    std::size_t i = 0;
    for (;;) {
      while (i < line.size() && line[i] == ' ') ++i;
      if (i == line.size()) {
        fields.emplace_back();
        break;
      }
      const std::size_t end = std::min(line.find(' ', i), line.size());
      fields.push_back(line.substr(i, end - i));
      if (end == line.size()) break;
      i = end + 1;
    }
    if (fields.size() > kMaxFields) fields.resize(kMaxFields);
    std::string out = std::to_string(fields.size()) + " '" + fields[0] + "' '" + (fields.size() > 1 ? fields[1] : "") +
                      "' ones";
    for (std::size_t c = 1; c <= fields.size(); ++c) {
      if (fields[c - 1] == "1") out += " " + std::to_string(c);
    }
    return out;
  };
  std::mt19937 random(24);
  const std::string pieces[] = {"1 ", "0 ", "1 ", "0 ", "1", " ", "  ", "11 ", "x ", "1990 "};
  for (int n = 0; n < 20000; ++n) {
    std::string line;
    const int length = static_cast<int>(random() % 160);
    while (static_cast<int>(line.size()) < length) line += pieces[random() % std::size(pieces)];
    SCOPED_TRACE("line \"" + line + "\"");
    Fields fields;
    SplitFields(line, fields);
    ASSERT_EQ(Describe(fields), plain(line));
  }
}

}  // namespace
}  // namespace core
