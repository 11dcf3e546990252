#pragma once
// UTF-8, the encoding of the terminal and of the names users type: how long
// the character that starts at a byte is.
#include <cstddef>
#include <string_view>

namespace textio {

// The length (2 to 4) of the well-formed multi-byte UTF-8 sequence that
// starts at `text[at]`, its code point stored into `code`; 0 for a byte that
// starts none (ASCII, a stray or cut-off byte, an overlong form, a surrogate).
inline std::size_t Utf8SequenceLength(std::string_view text, std::size_t at, char32_t& code) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 0;
  if (lead >= 0xC2 && lead <= 0xDF) length = 2;
  if (lead >= 0xE0 && lead <= 0xEF) length = 3;
  if (lead >= 0xF0 && lead <= 0xF4) length = 4;
  if (length == 0 || at + length > text.size()) return 0;
  code = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return 0;
    code = (code << 6) | (next & 0x3F);
  }
  constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

// The bytes of the character at `text[at]`: a whole UTF-8 sequence, or one byte.
inline std::size_t CharacterBytes(std::string_view text, std::size_t at) {
  char32_t code;
  const std::size_t length = Utf8SequenceLength(text, at, code);
  return length == 0 ? 1 : length;
}

}  // namespace textio
