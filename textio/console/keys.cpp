#include "textio/console/keys.hpp"

#include <array>
#include <charconv>

#include "textio/console/cp437.hpp"

namespace textio {
namespace {

// Keys named by the final letter of ESC [ ... or ESC O ..., plain and with Ctrl.
struct LetterKey {
  char letter;
  Key plain;
  Key ctrl;
};
constexpr std::array<LetterKey, 6> kLetterKeys{{
    {'A', kKeyUp, kKeyUp},
    {'B', kKeyDown, kKeyDown},
    {'C', kKeyRight, kKeyCtrlRight},
    {'D', kKeyLeft, kKeyCtrlLeft},
    {'H', kKeyHome, kKeyHome},
    {'F', kKeyEnd, kKeyCtrlEnd},
}};

// Keys named by the number of ESC [ n ~ (and of the ESC [ n ^ forms with Ctrl).
struct NumberKey {
  int number;
  Key plain;
  Key ctrl;
};
constexpr std::array<NumberKey, 6> kNumberKeys{{
    {1, kKeyHome, kKeyHome},
    {2, kKeyInsert, kKeyInsert},
    {3, kKeyDelete, kKeyDelete},
    {4, kKeyEnd, kKeyCtrlEnd},
    {7, kKeyHome, kKeyHome},
    {8, kKeyEnd, kKeyCtrlEnd},
}};

constexpr std::size_t kMaxParams = 16;

// Splits "n;m" into the key number n (1 when absent) and whether the modifier
// code m (1 + a bit set: 1 Shift, 2 Alt, 4 Ctrl) holds Ctrl.
void ParseParams(const std::string& params, int& number, bool& ctrl) {
  number = 1;
  int modifier = 1;
  const char* begin = params.data();
  const char* end = begin + params.size();
  const char* semicolon = begin;
  while (semicolon != end && *semicolon != ';') ++semicolon;
  if (semicolon != begin) std::from_chars(begin, semicolon, number);
  if (semicolon != end) std::from_chars(semicolon + 1, end, modifier);
  ctrl = ((modifier - 1) & 4) != 0;
}

}  // namespace

void KeyDecoder::Reset() {
  state_ = State::kGround;
  params_.clear();
  continuation_ = 0;
  escape_in_read_ = false;
  meta_ = false;
}

void KeyDecoder::Feed(std::string_view read, std::vector<Key>& keys) {
  escape_in_read_ = false;
  for (char c : read) FeedByte(static_cast<unsigned char>(c), keys);
}

void KeyDecoder::Timeout(std::vector<Key>& keys) {
  if (state_ == State::kEscape) {
    keys.push_back(kKeyEscape);
  } else if (state_ != State::kGround) {
    keys.push_back(kKeyOther);
  }
  Reset();
}

void KeyDecoder::FeedByte(unsigned char byte, std::vector<Key>& keys) {
  switch (state_) {
    case State::kGround:
      FeedGround(byte, keys);
      return;
    case State::kEscape:
      if (byte == '[') {
        state_ = State::kCsi;
      } else if (byte == 'O') {
        state_ = State::kSs3;
      } else if (byte == 0x1B) {
        keys.push_back(kKeyEscape);  // the first Esc stood alone
        escape_in_read_ = true;
      } else if (escape_in_read_) {
        // Alt with a key: one key without a meaning here, a character included.
        Reset();
        if (byte >= 0xC2 && byte <= 0xF4) {
          FeedGround(byte, keys);
          meta_ = true;
        } else {
          keys.push_back(kKeyOther);
        }
      } else {
        keys.push_back(kKeyEscape);
        Reset();
        FeedGround(byte, keys);
      }
      return;
    case State::kCsi:
    case State::kSs3:
      // rxvt ends its Shift forms with $, which is otherwise an intermediate byte.
      if (byte >= 0x20 && byte <= 0x3F && !(byte == '$' && state_ == State::kCsi)) {
        if (params_.size() < kMaxParams) params_ += static_cast<char>(byte);
        return;
      }
      if (state_ == State::kCsi && byte == '[' && params_.empty()) {
        state_ = State::kCsiBracket;  // the Linux console's ESC [ [ A (F1)
        return;
      }
      if ((byte >= 0x40 && byte <= 0x7E) || byte == '$') {
        const Key key = Finish(static_cast<char>(byte));
        Reset();
        keys.push_back(key);
        return;
      }
      keys.push_back(kKeyOther);  // a control byte broke the sequence off
      Reset();
      FeedGround(byte, keys);
      return;
    case State::kCsiBracket:
      keys.push_back(kKeyOther);
      Reset();
      return;
    case State::kUtf8:
      if ((byte & 0xC0) != 0x80) {
        keys.push_back(kKeyOther);  // the character was cut short
        Reset();
        FeedGround(byte, keys);
        return;
      }
      code_point_ = (code_point_ << 6) | (byte & 0x3F);
      if (--continuation_ > 0) return;
      {
        const bool meta = meta_;
        Reset();
        if (meta) {
          keys.push_back(kKeyOther);
          return;
        }
      }
      if (code_point_ < minimum_) {
        keys.push_back(kKeyOther);
        return;
      }
      {
        const int mapped = UnicodeToCp437(code_point_);
        // A glyph of a control code would act as that code: not a character.
        keys.push_back(mapped >= 0x20 ? mapped : kKeyOther);
      }
      return;
  }
}

void KeyDecoder::FeedGround(unsigned char byte, std::vector<Key>& keys) {
  if (byte == 0x1B) {
    state_ = State::kEscape;
    escape_in_read_ = true;
  } else if (byte == 0x7F) {
    keys.push_back(kKeyBackspace);  // what most terminals send for Backspace
  } else if (byte == 0) {
    keys.push_back(kKeyOther);
  } else if (byte < 0x80) {
    keys.push_back(byte);
  } else if (byte >= 0xC2 && byte <= 0xF4) {
    state_ = State::kUtf8;
    continuation_ = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
    minimum_ = continuation_ == 3 ? 0x10000 : continuation_ == 2 ? 0x800 : 0x80;
    code_point_ = byte & (0x3F >> continuation_);
  } else {
    keys.push_back(kKeyOther);  // not the first byte of any UTF-8 character
  }
}

Key KeyDecoder::Finish(char final_byte) const {
  int number;
  bool ctrl;
  // Old xterms send ESC O 5 D for Ctrl-Left: there the lone number is the
  // modifier code.
  ParseParams(state_ == State::kSs3 ? "1;" + params_ : params_, number, ctrl);
  char letter = final_byte;
  if (letter >= 'a' && letter <= 'd') {
    // rxvt: ESC [ a..d are Shift-arrows, ESC O a..d are Ctrl-arrows.
    ctrl = state_ == State::kSs3;
    letter = static_cast<char>(letter - 'a' + 'A');
  }
  if (state_ == State::kSs3 && letter == 'M') return kKeyEnter;  // keypad Enter
  if (state_ == State::kCsi && final_byte == 'R') return kKeyCursorReport;
  for (const auto& entry : kLetterKeys) {
    if (entry.letter == letter) return ctrl ? entry.ctrl : entry.plain;
  }
  if (state_ == State::kCsi && (final_byte == '~' || final_byte == '^' || final_byte == '$' ||
                                final_byte == '@')) {
    // rxvt marks Ctrl with the final byte ^ (and Ctrl-Shift with @).
    ctrl = ctrl || final_byte == '^' || final_byte == '@';
    for (const auto& entry : kNumberKeys) {
      if (entry.number == number) return ctrl ? entry.ctrl : entry.plain;
    }
  }
  return kKeyOther;
}

}  // namespace textio
