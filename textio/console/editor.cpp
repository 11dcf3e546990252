#include "textio/console/editor.hpp"

#include <algorithm>
#include <array>

namespace textio {
namespace {

enum class Action {
  kType,
  kEnter,
  kToggleInsert,
  kBackspace,
  kDelete,
  kLeft,
  kRight,
  kHome,
  kEnd,
  kWordLeft,
  kWordRight,
  kEraseToEnd,
  kEraseAll,
  kTab,
  kIgnore,
  kBreak,
  kLegend,
  kBell,
};

struct Binding {
  Key key;
  Action action;
  bool insert_off;  // switches insert mode off before acting
};

// Every key with an editing meaning; any other key below 256 is typed.
constexpr std::array<Binding, 28> kBindings{{
    {kKeyEnter, Action::kEnter, true},
    {kKeyInsert, Action::kToggleInsert, false},
    {CtrlKey('R'), Action::kToggleInsert, false},
    {kKeyBackspace, Action::kBackspace, false},
    {kKeyDelete, Action::kDelete, false},
    {kKeyLeft, Action::kLeft, true},
    {kKeyRight, Action::kRight, true},
    {kKeyHome, Action::kHome, true},
    {CtrlKey('K'), Action::kHome, true},
    {kKeyEnd, Action::kEnd, true},
    {CtrlKey('N'), Action::kEnd, true},
    {kKeyCtrlLeft, Action::kWordLeft, true},
    {CtrlKey('B'), Action::kWordLeft, true},
    {kKeyCtrlRight, Action::kWordRight, true},
    {CtrlKey('F'), Action::kWordRight, true},
    {kKeyCtrlEnd, Action::kEraseToEnd, true},
    {CtrlKey('E'), Action::kEraseToEnd, true},
    {kKeyEscape, Action::kEraseAll, true},
    {CtrlKey('U'), Action::kEraseAll, true},
    {kKeyTab, Action::kTab, false},
    {CtrlKey('J'), Action::kIgnore, true},
    {CtrlKey('C'), Action::kBreak, true},
    {CtrlKey('T'), Action::kLegend, false},
    {kKeyUp, Action::kBell, true},
    {kKeyDown, Action::kBell, true},
    {CtrlKey('G'), Action::kBell, false},
    {CtrlKey('L'), Action::kBell, false},
    {kKeyOther, Action::kBell, false},
}};

bool IsWordCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Types one character at the edit position; false when the reply is full.
bool Type(ReplyState& state, char c) {
  if (state.insert || state.position == state.text.size()) {
    if (state.text.size() >= kMaxReply) return false;
    state.text.insert(state.position, 1, c);
  } else {
    state.text[state.position] = c;
  }
  ++state.position;
  return true;
}

bool IsBlankTabOrLineFeed(char c) { return c == ' ' || c == '\t' || c == '\n'; }

}  // namespace

EditEffects EditReply(ReplyState& state, Key key) {
  Action action = key < 256 ? Action::kType : Action::kBell;
  for (const auto& binding : kBindings) {
    if (binding.key == key) {
      action = binding.action;
      if (binding.insert_off) state.insert = false;
      break;
    }
  }

  EditEffects effects;
  std::string& text = state.text;
  std::size_t& position = state.position;
  switch (action) {
    case Action::kType:
      effects.bell = !Type(state, static_cast<char>(key));
      break;
    case Action::kEnter:
      position = text.size();
      effects.done = true;
      break;
    case Action::kToggleInsert:
      state.insert = !state.insert;
      break;
    case Action::kBackspace:
      // At the start of the reply it takes the character under the cursor.
      if (position > 0) {
        text.erase(--position, 1);
      } else if (!text.empty()) {
        text.erase(0, 1);
      }
      break;
    case Action::kDelete:
      if (position < text.size()) text.erase(position, 1);
      break;
    case Action::kLeft:
      if (position > 0) --position;
      break;
    case Action::kRight:
      if (position < text.size()) {
        ++position;
      } else {
        effects.bell = !Type(state, ' ');  // at the end it adds a blank
      }
      break;
    case Action::kHome:
      position = 0;
      break;
    case Action::kEnd:
      position = text.size();
      break;
    case Action::kWordLeft:
      while (position > 0 && !IsWordCharacter(text[position - 1])) --position;
      while (position > 0 && IsWordCharacter(text[position - 1])) --position;
      break;
    case Action::kWordRight:
      while (position < text.size() && IsWordCharacter(text[position])) ++position;
      while (position < text.size() && !IsWordCharacter(text[position])) ++position;
      break;
    case Action::kEraseToEnd:
      text.erase(position);
      break;
    case Action::kEraseAll:
      text.clear();
      position = 0;
      break;
    case Action::kTab:
      // Blanks up to the next multiple of 8 characters, typed one by one.
      for (std::size_t n = 8 - position % 8; n > 0 && !effects.bell; --n) {
        effects.bell = !Type(state, ' ');
      }
      break;
    case Action::kIgnore:
      break;
    case Action::kBreak:
      effects.brk = true;
      break;
    case Action::kLegend:
      effects.toggle_legend = true;
      break;
    case Action::kBell:
      effects.bell = true;
      break;
  }
  return effects;
}

void ShowReply(Screen& screen, ReplyPlace& place, const ReplyState& state) {
  // Step 1: the text, then blanks over the cells of a longer former text.
  const auto scrolls_before = screen.Scrolls();
  screen.PlaceCursor(place.row, place.column);
  screen.Write(state.text);
  if (place.shown > state.text.size()) {
    screen.Write(std::string(place.shown - state.text.size(), ' '));
  }
  place.shown = state.text.size();

  // Step 2: if that scrolled the text window, the reply's start moved up.
  const auto scrolled = static_cast<int>(screen.Scrolls() - scrolls_before);
  if (place.row <= Screen::kWindowRows) place.row = std::max(1, place.row - scrolled);

  // Step 3: the cursor. Writing the same text up to the position again
  // leaves it there; a position inside the reply shows on its character, so
  // a column 81 becomes column 1 of the next row, where that character is.
  screen.PlaceCursor(place.row, place.column);
  screen.Write(std::string_view(state.text).substr(0, state.position));
  if (state.position < state.text.size() && screen.Column() > Screen::kColumns) {
    const int row = screen.Row();
    screen.PlaceCursor(row < Screen::kWindowRows ? row + 1 : row, 1);
  }
}

bool ParseReply(std::string_view typed, std::string& reply) {
  std::size_t i = 0;
  while (i < typed.size() && IsBlankTabOrLineFeed(typed[i])) ++i;

  std::string_view value;
  std::size_t rest;
  if (i < typed.size() && typed[i] == '"') {
    const std::size_t close = typed.find('"', i + 1);
    const std::size_t end = close == std::string_view::npos ? typed.size() : close;
    value = typed.substr(i + 1, end - i - 1);
    rest = close == std::string_view::npos ? typed.size() : close + 1;
    while (rest < typed.size() && IsBlankTabOrLineFeed(typed[rest])) ++rest;
  } else {
    const std::size_t comma = std::min(typed.find(',', i), typed.size());
    value = typed.substr(i, comma - i);
    while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
    rest = comma;
  }
  if (rest != typed.size()) return false;
  reply.assign(value);
  return true;
}

}  // namespace textio
