#include "core/fields.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace core {
namespace {

std::vector<std::string> Prefix(const FieldArray& fields, int n) {
  std::vector<std::string> out;
  for (int i = 1; i <= n; ++i) out.push_back(fields(i));
  return out;
}

// One line split into fresh Fields: the count and the fields it stores.
TEST(SplitFields, CountsAndCutsAtBlanksOnly) {
  struct Case {
    std::string line;
    float count;
    std::vector<std::string> fields;
  };
  const Case cases[] = {
      {"1 2", 2, {"1", "2"}},
      {"   1 2", 2, {"1", "2"}},
      {"1     2", 2, {"1", "2"}},
      {"1 2 ", 3, {"1", "2", ""}},
      {"1 2    ", 3, {"1", "2", ""}},
      {"", 1, {""}},
      {"     ", 1, {""}},
      {"word", 1, {"word"}},
      {"a\tb", 1, {"a\tb"}},
      {"\x01x\r\ny 1.0", 2, {"\x01x\r\ny", "1.0"}},
      {" 1990 1 0  1 ", 5, {"1990", "1", "0", "1", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("line \"" + c.line + "\"");
    FieldArray fields;
    SINGLE count = -7;
    SplitFields(c.line, count, fields);
    EXPECT_EQ(count, c.count);
    const int n = static_cast<int>(c.fields.size());
    EXPECT_EQ(Prefix(fields, n), c.fields);
    fields(n + 1) = "untouched";
    SplitFields(c.line, count, fields);
    EXPECT_EQ(fields(n + 1), "untouched");
  }
}

// Fields is never cleared: a later line writes only the fields it has.
TEST(SplitFields, HigherFieldsKeepEarlierLines) {
  struct Case {
    std::vector<std::string> lines;
    std::vector<std::string> fields;  // Fields(1..) after the last line
  };
  const Case cases[] = {
      {{"1 2 3", "4"}, {"4", "2", "3"}},
      {{"5 6", ""}, {"", "6"}},
      {{"a b c d", "x y "}, {"x", "y", "", "d"}},
      {{"a b c d", "   "}, {"", "b", "c", "d"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("first line \"" + c.lines.front() + "\"");
    FieldArray fields;
    SINGLE count = 0;
    for (const std::string& line : c.lines) SplitFields(line, count, fields);
    EXPECT_EQ(Prefix(fields, static_cast<int>(c.fields.size())), c.fields);
  }
}

// More than 100 fields: the first 100 are kept, the rest dropped.
TEST(SplitFields, KeepsTheFirstHundredFields) {
  auto numbered = [](int n, const std::string& tail) {
    std::string line;
    for (int i = 1; i <= n; ++i) line += std::to_string(i) + " ";
    line.pop_back();
    return line + tail;
  };
  const struct {
    std::string line;
    const char* last;  // Fields(100)
  } cases[] = {
      {numbered(100, ""), "100"},
      {numbered(100, "   "), "100"},  // the empty 101st field is dropped
      {numbered(250, ""), "100"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line.size());
    FieldArray fields;
    SINGLE count = 0;
    SplitFields(c.line, count, fields);
    EXPECT_EQ(count, 100.0f);
    EXPECT_EQ(fields(1), "1");
    EXPECT_EQ(fields(99), "99");
    EXPECT_EQ(fields(100), c.last);
  }
}

}  // namespace
}  // namespace core
