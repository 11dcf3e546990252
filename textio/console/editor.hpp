#pragma once
// The reply editor of AskLine, and the taking apart of a finished reply.
//
// EditReply is a pure function of the reply's state and one key: it changes
// the state and tells the caller what else must happen (a bell, the end of the
// reply, a break, the legend toggled). ShowReply draws the state onto the
// screen model right after the prompt. ParseReply turns the finished text into
// the string that AskLine delivers, or refuses it.
#include <cstddef>
#include <string>
#include <string_view>

#include "textio/console/keys.hpp"
#include "textio/console/screen.hpp"

namespace textio {

inline constexpr std::size_t kMaxReply = 255;

// A reply being edited. Every reply starts empty, at position 0, in overwrite
// mode (a typed character replaces the one under the cursor).
struct ReplyState {
  std::string text;          // at most kMaxReply bytes
  std::size_t position = 0;  // edit position, 0..text.size()
  bool insert = false;       // insert mode: typed characters are inserted
};

struct EditEffects {
  bool bell = false;           // the key could not act (the reply is full, or no such key)
  bool done = false;           // Enter: the reply is finished, position at its end
  bool brk = false;            // Ctrl-C: the program ends with a break
  bool toggle_legend = false;  // Ctrl-T: show or hide the legend on row 25
};

// Applies one key. Enter, the arrows and the Ctrl keys of cursor movement and
// erasing switch insert mode off before they act; Backspace, Del, Tab, Ins,
// Ctrl-R and Ctrl-T leave it; a character that would make the reply longer
// than kMaxReply sounds the bell and changes nothing.
EditEffects EditReply(ReplyState& state, Key key);

// Where a reply stands on the screen: its first cell (the cursor after the
// prompt, column 81 included) and how many cells it covered when last drawn.
struct ReplyPlace {
  int row = 1;
  int column = 1;
  std::size_t shown = 0;
};

// Draws the reply from its place, blanks the cells it no longer covers, and
// puts the screen's cursor on the edit position (after the last character
// when the position is at the end). A reply that runs past row 24 scrolls the
// text window, and its place moves up with it.
void ShowReply(Screen& screen, ReplyPlace& place, const ReplyState& state);

// Takes a finished reply apart: blanks, tabs and line feeds at its start are
// skipped; a string in double quotes runs to the closing quote (or the end),
// after which only blanks, tabs and line feeds may follow; any other string
// runs to the first comma or the end, without its trailing blanks. Returns
// false (reply untouched) when anything is left over, such as a comma and
// more text.
bool ParseReply(std::string_view typed, std::string& reply);

}  // namespace textio
