#include "textio/console/keys.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace textio {
namespace {

// Feeds the bytes, then a pause in the input, and returns every key decoded.
std::vector<Key> Decode(std::string_view bytes) {
  KeyDecoder decoder;
  std::vector<Key> keys;
  for (char c : bytes) decoder.Feed(static_cast<unsigned char>(c), keys);
  decoder.Timeout(keys);
  EXPECT_FALSE(decoder.Pending());
  return keys;
}

TEST(KeyDecoder, EditingKeysInTheirXtermAndVtForms) {
  struct Case {
    std::string_view bytes;
    Key key;
  } const cases[] = {
      {"\x1b[A", kKeyUp},          {"\x1bOB", kKeyDown},        {"\x1b[C", kKeyRight},
      {"\x1bOD", kKeyLeft},        {"\x1b[H", kKeyHome},        {"\x1b[1~", kKeyHome},
      {"\x1bOH", kKeyHome},        {"\x1b[7~", kKeyHome},       {"\x1b[F", kKeyEnd},
      {"\x1b[4~", kKeyEnd},        {"\x1bOF", kKeyEnd},         {"\x1b[8~", kKeyEnd},
      {"\x1b[2~", kKeyInsert},     {"\x1b[3~", kKeyDelete},     {"\x1b[1;5D", kKeyCtrlLeft},
      {"\x1b[1;5C", kKeyCtrlRight}, {"\x1b[1;5F", kKeyCtrlEnd}, {"\x1b[4;5~", kKeyCtrlEnd},
      {"\x1b[8^", kKeyCtrlEnd},    {"\x1bOd", kKeyCtrlLeft},    {"\x1bOc", kKeyCtrlRight},
      {"\x1bO5D", kKeyCtrlLeft},   {"\x1bO5F", kKeyCtrlEnd},
      {"\x1b[1;7D", kKeyCtrlLeft},  // Ctrl-Alt: the Ctrl bit counts
      {"\x1b[1;2D", kKeyLeft},      // Shift alone does not
      {"\x1b[d", kKeyLeft},         // rxvt Shift-Left
      {"\x1b[5~", kKeyOther},       // PgUp
      {"\x1bOP", kKeyOther},        // F1
      {"\x1b[[A", kKeyOther},       // F1 on the Linux console
      {"\x1b[15;5~", kKeyOther},    // Ctrl-F5
      {"\x1bOM", kKeyEnter},        // keypad Enter
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Decode(c.bytes), std::vector<Key>{c.key}) << testing::PrintToString(std::string(c.bytes));
  }
}

TEST(KeyDecoder, BytesAndControlCodes) {
  struct Case {
    std::string_view bytes;
    std::vector<Key> keys;
  } const cases[] = {
      {"a1 ~", {'a', '1', ' ', '~'}},
      {"\r\n\t", {kKeyEnter, CtrlKey('J'), kKeyTab}},
      {"\x7f\x08", {kKeyBackspace, kKeyBackspace}},  // DEL and Ctrl-H are Backspace
      {"\x03\x12\x14", {CtrlKey('C'), CtrlKey('R'), CtrlKey('T')}},
      {std::string_view("\0", 1), {kKeyOther}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Decode(c.bytes), c.keys) << testing::PrintToString(std::string(c.bytes));
  }
}

TEST(KeyDecoder, LoneEscapeIsToldByThePauseOrByWhatFollows) {
  EXPECT_EQ(Decode("\x1b"), std::vector<Key>{kKeyEscape});
  EXPECT_EQ(Decode("\x1b\x1b[A"), (std::vector<Key>{kKeyEscape, kKeyUp}));
  EXPECT_EQ(Decode("\x1bx"), (std::vector<Key>{kKeyEscape, 'x'}));
  EXPECT_EQ(Decode("\x1b\r"), (std::vector<Key>{kKeyEscape, kKeyEnter}));
  // A sequence that a pause or a control byte cuts short is one unknown key.
  EXPECT_EQ(Decode("\x1b[1;"), std::vector<Key>{kKeyOther});
  EXPECT_EQ(Decode("\x1b[1\r"), (std::vector<Key>{kKeyOther, kKeyEnter}));

  // Nothing comes out before the pause.
  KeyDecoder decoder;
  std::vector<Key> keys;
  decoder.Feed(0x1b, keys);
  EXPECT_TRUE(keys.empty());
  EXPECT_TRUE(decoder.Pending());
}

// Alt with a key arrives as ESC and the key in one read: one key without a
// meaning here. The same bytes in two reads are Esc and then the key.
TEST(KeyDecoder, EscapeAndAKeyInOneReadAreAlt) {
  struct Case {
    std::vector<std::string_view> reads;
    std::vector<Key> keys;
  } const cases[] = {
      {{"\x1b" "b"}, {kKeyOther}},
      {{"x\x1b" "by"}, {'x', kKeyOther, 'y'}},
      {{"\x1b\xc3\xa9"}, {kKeyOther}},  // Alt with e acute: one key
      {{"\x1b", "b"}, {kKeyEscape, 'b'}},
      {{"\x1b", "[D"}, {kKeyLeft}},  // a sequence split between reads stays one
      {{"\x1b\x1b" "b"}, {kKeyEscape, kKeyOther}},
      {{"\x1b[D"}, {kKeyLeft}},
  };
  for (const Case& c : cases) {
    KeyDecoder decoder;
    std::vector<Key> keys;
    for (const auto read : c.reads) decoder.Feed(read, keys);
    decoder.Timeout(keys);
    EXPECT_EQ(keys, c.keys) << testing::PrintToString(c.reads);
  }
}

TEST(KeyDecoder, TheCursorAnswerIsAKeyOfItsOwn) {
  EXPECT_EQ(Decode("\x1b[12;1R"), std::vector<Key>{kKeyCursorReport});
  EXPECT_EQ(Decode("a\x1b[3;40Rb"), (std::vector<Key>{'a', kKeyCursorReport, 'b'}));
}

TEST(KeyDecoder, Utf8BecomesThePcCharacterOrAnUnknownKey) {
  struct Case {
    std::string_view bytes;
    std::vector<Key> keys;
  } const cases[] = {
      {"\xc3\xa9", {0x82}},                    // e acute
      {"\xc3\x9c\xc3\xbc", {0x9a, 0x81}},      // U umlaut, u umlaut
      {"\xe2\x96\x91", {0xb0}},                // light shade
      {"\xe2\x95\x94", {0xc9}},                // box corner
      {"\xc2\xa0", {0xff}},                    // no-break space
      {"\xce\xb2", {0xe1}},                    // Greek beta, shown as sharp s
      {"\xe2\x8c\x82", {0x7f}},                // house: the character 127, not Backspace
      {"\xe2\x82\xac", {kKeyOther}},           // euro sign: not in the set
      {"\xe2\x99\xaa", {kKeyOther}},           // the glyph of 13 must not act as Enter
      {"\xf0\x9f\x98\x80", {kKeyOther}},       // beyond the set
      {"\xc3", {kKeyOther}},                   // cut short by the pause
      {"\xc3x", {kKeyOther, 'x'}},             // cut short by a byte
      {"\x80", {kKeyOther}},                   // a continuation byte alone
      {"\xe0\x81\x81", {kKeyOther}},           // overlong
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Decode(c.bytes), c.keys) << testing::PrintToString(std::string(c.bytes));
  }
}

}  // namespace
}  // namespace textio
