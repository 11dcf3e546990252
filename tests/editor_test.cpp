#include "textio/console/editor.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace textio {
namespace {

// A key script: plain characters, and {Name} for a key without one
// ({^B} is Ctrl-B).
std::vector<Key> Script(std::string_view script) {
  static const std::map<std::string, Key, std::less<>> kNames{
      {"Enter", kKeyEnter},   {"BS", kKeyBackspace},        {"Tab", kKeyTab},
      {"Esc", kKeyEscape},    {"Ins", kKeyInsert},          {"Del", kKeyDelete},
      {"Left", kKeyLeft},     {"Right", kKeyRight},         {"Up", kKeyUp},
      {"Down", kKeyDown},     {"Home", kKeyHome},           {"End", kKeyEnd},
      {"CtrlLeft", kKeyCtrlLeft}, {"CtrlRight", kKeyCtrlRight}, {"CtrlEnd", kKeyCtrlEnd},
      {"Other", kKeyOther},
  };
  std::vector<Key> keys;
  for (std::size_t i = 0; i < script.size(); ++i) {
    if (script[i] != '{') {
      keys.push_back(static_cast<unsigned char>(script[i]));
      continue;
    }
    const std::size_t close = script.find('}', i);
    const std::string_view name = script.substr(i + 1, close - i - 1);
    if (name.size() == 2 && name[0] == '^') {
      keys.push_back(CtrlKey(name[1]));
    } else {
      const auto found = kNames.find(name);
      EXPECT_NE(found, kNames.end()) << name;
      keys.push_back(found->second);
    }
    i = close;
  }
  return keys;
}

struct Edited {
  ReplyState state;
  int bells = 0;
  EditEffects last;
};

Edited Edit(std::string_view script) {
  Edited edited;
  for (Key key : Script(script)) {
    edited.last = EditReply(edited.state, key);
    if (edited.last.bell) ++edited.bells;
  }
  return edited;
}

TEST(ReplyEditor, KeyScripts) {
  struct Case {
    std::string_view script;
    std::string_view reply;
    std::size_t position;
    int bells;
  } const cases[] = {
      {"abc", "abc", 3, 0},
      {"abc{Home}X", "Xbc", 1, 0},                  // overwrite mode at the start
      {"abc{Home}{Ins}XY", "XYabc", 2, 0},          // insert mode
      {"abc{Home}{^R}XY", "XYabc", 2, 0},           // Ctrl-R is Ins
      {"abc{Home}{Ins}{Ins}X", "Xbc", 1, 0},        // toggled back off
      {"abc{Home}{Ins}{Right}X", "aXc", 2, 0},      // an arrow ends insert mode
      {"abc{BS}", "ab", 2, 0},
      {"abc{Home}{BS}", "bc", 0, 0},                // at the start: the character under it
      {"abc{Left}{Del}", "ab", 2, 0},
      {"abc{Del}", "abc", 3, 0},                    // nothing under the cursor
      {"ab{Right}c", "ab c", 4, 0},                 // Right at the end adds a blank
      {"{Left}{Home}a", "a", 1, 0},
      {"abc{Home}{End}d", "abcd", 4, 0},
      {"abc{^K}x{^N}y", "xbcy", 4, 0},
      {"one two  three{CtrlLeft}X", "one two  Xhree", 10, 0},
      {"one two  three{^B}{^B}X", "one Xwo  three", 5, 0},
      {"one two  three{Home}{CtrlRight}X", "one Xwo  three", 5, 0},
      {"one two  three{Home}{^F}{^F}{^F}X", "one two  threeX", 15, 0},
      {"a.b-c{^B}{^B}X", "a.X-c", 3, 0},          // words are letters and digits only
      {"abcdef{Left}{Left}{Left}{^E}", "abc", 3, 0},
      {"abcdef{Home}{Right}{CtrlEnd}", "a", 1, 0},
      {"abc{Esc}z", "z", 1, 0},
      {"abc{^U}", "", 0, 0},
      {"ab{Tab}c", "ab      c", 9, 0},            // blanks to the next multiple of 8
      {"abcdefgh{Tab}c", "abcdefgh        c", 17, 0},
      {"abcd{Home}{Ins}{Tab}", "        abcd", 8, 0},
      {"a{^J}b", "ab", 2, 0},                       // Ctrl-J is ignored
      {"a{Up}{Down}{^G}{^L}{Other}", "a", 1, 5},    // editing keys without a use here
      {"a\x01\x1a", "a\x01\x1a", 3, 0},             // other control codes are typed
      {"abc{Left}{Left}{Enter}", "abc", 3, 0},      // Enter moves to the end first
  };
  for (const Case& c : cases) {
    const Edited edited = Edit(c.script);
    EXPECT_EQ(edited.state.text, c.reply) << c.script;
    EXPECT_EQ(edited.state.position, c.position) << c.script;
    EXPECT_EQ(edited.bells, c.bells) << c.script;
  }
}

TEST(ReplyEditor, WhichKeysEndInsertMode) {
  struct Case {
    std::string_view key;
    bool stays_on;
  } const cases[] = {
      {"{BS}", true},    {"{Tab}", true},      {"{Del}", true},      {"{^T}", true},
      {"x", true},       {"{Enter}", false},   {"{^B}", false},      {"{^C}", false},
      {"{^E}", false},   {"{^F}", false},      {"{^J}", false},      {"{^K}", false},
      {"{^N}", false},   {"{^U}", false},      {"{Esc}", false},     {"{Left}", false},
      {"{Right}", false}, {"{Up}", false},     {"{Down}", false},    {"{Home}", false},
      {"{End}", false},  {"{CtrlLeft}", false}, {"{CtrlRight}", false}, {"{CtrlEnd}", false},
  };
  for (const Case& c : cases) {
    const Edited edited = Edit("abc{Left}{Ins}" + std::string(c.key));
    EXPECT_EQ(edited.state.insert, c.stays_on) << c.key;
  }
}

TEST(ReplyEditor, TheReplyHoldsAtMost255Characters) {
  const std::string full(255, 'a');
  struct Case {
    std::string_view more;  // keys after 255 typed characters
    std::string_view tail;  // the last characters of the reply
    int bells;
  } const cases[] = {
      {"b", "aaa", 1},               // one more character: the bell
      {"{Right}", "aaa", 1},         // Right at the end would add a blank
      {"{Tab}", "aaa", 1},
      {"{Left}b", "aab", 0},         // overwriting keeps the length
      {"{Left}{Ins}b", "aaa", 1},    // inserting would not
      {"{BS}bc", "aab", 1},
  };
  for (const Case& c : cases) {
    const Edited edited = Edit(full + std::string(c.more));
    EXPECT_EQ(edited.state.text.size(), 255u) << c.more;
    EXPECT_EQ(edited.state.text.substr(252), c.tail) << c.more;
    EXPECT_EQ(edited.bells, c.bells) << c.more;
  }
}

TEST(ReplyEditor, EffectsForTheCaller) {
  EXPECT_TRUE(Edit("ab{Enter}").last.done);
  EXPECT_TRUE(Edit("ab{^C}").last.brk);
  EXPECT_TRUE(Edit("ab{^T}").last.toggle_legend);
  const Edited toggled = Edit("ab{^T}");
  EXPECT_EQ(toggled.state.text, "ab");
}

// The reply on the screen: after the prompt, wrapping, scrolling, blanking
// what it no longer covers, the cursor on the edit position.
struct Shown {
  std::string row;       // the prompt's row, trailing blanks removed
  std::string next_row;  // the row below it
  int cursor_row, cursor_column;
  std::uint64_t scrolls;
};

Shown ShowScript(int row, int column, std::string_view prompt, std::string_view script) {
  Screen screen;
  screen.MoveCursor(row, column);
  screen.Write(prompt);
  ReplyPlace place{screen.Row(), screen.Column(), 0};
  ReplyState state;
  for (Key key : Script(script)) {
    EditReply(state, key);
    ShowReply(screen, place, state);
  }
  auto trimmed = [&](int r) {
    std::string text(screen.RowText(r));
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  };
  return {trimmed(row - static_cast<int>(screen.Scrolls())),
          trimmed(row - static_cast<int>(screen.Scrolls()) + 1), screen.Row(), screen.Column(),
          screen.Scrolls()};
}

TEST(ReplyEditor, ShownOnTheScreen) {
  const std::string x80(80, 'x');
  const std::string x85(85, 'x');
  struct Case {
    int row, column;
    std::string_view prompt;
    std::string script;
    std::string_view shown_row, shown_next;
    int cursor_row, cursor_column;
  } const cases[] = {
      {5, 1, "Name: ", "hello", "Name: hello", "", 5, 12},
      {5, 1, "Name: ", "hello{Home}{Ins}X", "Name: Xhello", "", 5, 8},
      {5, 1, "Name: ", "hello{BS}{BS}{BS}", "Name: he", "", 5, 9},   // old cells blanked
      {5, 1, "Name: ", "hello{Esc}", "Name:", "", 5, 7},
      {3, 70, "PROMPT>> ", "abcdefgh", "                                                                     PROMPT>> ab",
       "cdefgh", 4, 7},
      {3, 70, "PROMPT>> ", "abcdefgh{Home}", "                                                                     PROMPT>> ab",
       "cdefgh", 3, 79},
      // A prompt that ends in column 80 leaves the cursor at column 81; the
      // reply starts on the next row.
      {7, 1, x80, "", x80, "", 7, 81},
      {7, 1, x80, "ab", x80, "ab", 8, 3},
      // Inside the reply the cursor shows on its character, so a position
      // just after column 80 is column 1 of the next row.
      {7, 1, "", x85 + "{Home}{Right}" + std::string(79, 'x'), x80, "xxxxx", 8, 1},
      {7, 1, "", x80, x80, "", 7, 81},
  };
  for (const Case& c : cases) {
    const Shown shown = ShowScript(c.row, c.column, c.prompt, c.script);
    EXPECT_EQ(shown.row, c.shown_row) << c.script;
    EXPECT_EQ(shown.next_row, c.shown_next) << c.script;
    EXPECT_EQ(shown.cursor_row, c.cursor_row) << c.script;
    EXPECT_EQ(shown.cursor_column, c.cursor_column) << c.script;
  }
}

TEST(ReplyEditor, AReplyPastRow24ScrollsAndKeepsItsStart) {
  // 80 characters after a 10-character prompt on row 24 wrap onto a new row:
  // the window scrolls once and the reply's start moves up to row 23.
  const Shown shown = ShowScript(24, 1, "Prompt >> ", std::string(80, 'y') + "{Home}");
  EXPECT_EQ(shown.scrolls, 1u);
  EXPECT_EQ(shown.row, "Prompt >> " + std::string(70, 'y'));
  EXPECT_EQ(shown.next_row, std::string(10, 'y'));
  EXPECT_EQ(shown.cursor_row, 23);
  EXPECT_EQ(shown.cursor_column, 11);
}

TEST(ParseReply, TakesTheReplyApart) {
  struct Case {
    std::string_view typed;
    bool accepted;
    std::string_view reply;
  } const cases[] = {
      {"  sites.dat  ", true, "sites.dat"},
      {"  m  ", true, "m"},
      {"Sites.Dat", true, "Sites.Dat"},          // letters keep their case
      {"", true, ""},
      {"   ", true, ""},
      {"\t\n x", true, "x"},                     // blanks, tabs, line feeds skipped at the start
      {"x\t", true, "x\t"},                      // only blanks are removed at the end
      {"a,b", false, ""},
      {"F,M", false, ""},
      {"a,", false, ""},
      {",", false, ""},
      {"\"a,b\"", true, "a,b"},
      {"  \"a,b\"  \t", true, "a,b"},
      {"\" padded \"", true, " padded "},
      {"\"open to the end", true, "open to the end"},
      {"\"a\"b", false, ""},
      {"\"a\",b", false, ""},
      {"a\"b", true, "a\"b"},                    // a quote inside a plain string stays
  };
  for (const Case& c : cases) {
    std::string reply = "untouched";
    EXPECT_EQ(ParseReply(c.typed, reply), c.accepted) << c.typed;
    EXPECT_EQ(reply, c.accepted ? std::string(c.reply) : "untouched") << c.typed;
  }
}

}  // namespace
}  // namespace textio
