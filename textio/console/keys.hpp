#pragma once
// Keys, and their decoding from the bytes a terminal sends.
//
// A Key below 256 is a character of the PC set (code page 437) as typed; the
// control codes among them are the Ctrl letters (Ctrl-C is 3, Backspace 8,
// Tab 9, Ctrl-J 10, Enter 13, Esc 27). The editing keys that have no
// character are numbered from 256.
//
// KeyDecoder knows the xterm and VT forms of the editing keys:
//   arrows      ESC [ A..D   ESC O A..D        (Up Down Right Left)
//   Home / End  ESC [ H / F  ESC O H / F  ESC [ 1 ~ / 4 ~  ESC [ 7 ~ / 8 ~
//   Ins, Del    ESC [ 2 ~    ESC [ 3 ~
//   with Ctrl   ESC [ 1 ; 5 D / C / F (and every modifier code with the Ctrl
//               bit), ESC [ 4 ; 5 ~, ESC [ 8 ; 5 ~, ESC [ 8 ^, ESC O d / c
// Any other sequence is kKeyOther; ESC [ row ; column R, the terminal's
// answer to the cursor question (also Ctrl-F3 with modifiers in xterm), is
// kKeyCursorReport. A lone Esc is told from the start of a sequence by time:
// the caller reports a pause in the input with Timeout(). ESC followed by any
// other byte of the same read is Alt with that key (Meta), one kKeyOther; in
// separate reads they are Esc and the key.
// Typed UTF-8 becomes the byte of the PC set that has the character; one
// it lacks, or one that would come out as a control code, is kKeyOther.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace textio {

using Key = int;

constexpr Key CtrlKey(char letter) { return letter & 0x1F; }
inline constexpr Key kKeyBackspace = 8;
inline constexpr Key kKeyTab = 9;
inline constexpr Key kKeyEnter = 13;
inline constexpr Key kKeyEscape = 27;

inline constexpr Key kKeyUp = 256;
inline constexpr Key kKeyDown = 257;
inline constexpr Key kKeyLeft = 258;
inline constexpr Key kKeyRight = 259;
inline constexpr Key kKeyHome = 260;
inline constexpr Key kKeyEnd = 261;
inline constexpr Key kKeyInsert = 262;
inline constexpr Key kKeyDelete = 263;
inline constexpr Key kKeyCtrlLeft = 264;
inline constexpr Key kKeyCtrlRight = 265;
inline constexpr Key kKeyCtrlEnd = 266;
inline constexpr Key kKeyOther = 267;  // a key without a meaning here (F1, PgUp, Alt+b ...)
inline constexpr Key kKeyCursorReport = 268;  // the answer ESC [ row ; column R

class KeyDecoder {
 public:
  // Takes the bytes of one read from the terminal and appends the keys they
  // complete (none while a sequence is unfinished; two when a byte shows that
  // a pending Esc stood alone).
  void Feed(std::string_view read, std::vector<Key>& keys);
  // One byte that came in a read of its own.
  void Feed(unsigned char byte, std::vector<Key>& keys) {
    Feed(std::string_view(reinterpret_cast<const char*>(&byte), 1), keys);
  }

  // The terminal has sent nothing for a while: a pending Esc is the Esc key,
  // an unfinished sequence is kKeyOther.
  void Timeout(std::vector<Key>& keys);

  // True while a sequence has begun and is unfinished.
  bool Pending() const { return state_ != State::kGround; }

  void Reset();

 private:
  enum class State : std::uint8_t { kGround, kEscape, kCsi, kSs3, kCsiBracket, kUtf8 };
  void FeedByte(unsigned char byte, std::vector<Key>& keys);
  void FeedGround(unsigned char byte, std::vector<Key>& keys);
  Key Finish(char final_byte) const;

  State state_ = State::kGround;
  std::string params_;      // parameter bytes of the sequence, such as "1;5"
  char32_t code_point_ = 0;  // UTF-8 being assembled
  int continuation_ = 0;     // continuation bytes still to come
  char32_t minimum_ = 0;     // smallest code point of this length (no overlongs)
  bool escape_in_read_ = false;  // the pending Esc came in the read being fed
  bool meta_ = false;        // the character being assembled follows an Esc: Alt with it
};

}  // namespace textio
