/*
 * Makes text from outside fit for a terminal or a shell command. Report passes the whole message
 * through Printable before writing it. ShellFileName uses Printable as a test instead: a name it
 * would change is given up for the placeholder.
 */
#include "sitehull/message.hpp"

#include <iostream>

#include "sitehull/text.hpp"

namespace sitehull {

std::string Printable(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  ForEachCharacter(bytes, [&](char32_t code, std::string_view character, bool valid) {
    if (!valid) {
      // The cast keeps a byte of 0x80 or more from being widened as a negative number where char
      // is signed, so 0xff shows as two hex digits.
      AppendNumbered(out, "\\x%02x", static_cast<unsigned char>(character[0]));
      return;
    }
    switch (code) {
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (code < 0x20 || code == 0x7F) {
          AppendNumbered(out, "\\x%02x", static_cast<unsigned>(code));
        } else if (code >= 0x80 && code < 0xA0) {
          AppendNumbered(out, "\\u%04x", static_cast<unsigned>(code));
        } else {
          out += character;
        }
    }
  });
  return out;
}

std::string ShellFileName(std::string_view name, std::string_view placeholder) {
  if (name == "-" || name.empty() || Printable(name) != name) return std::string(placeholder);
  const std::string word = name.starts_with('-') ? "./" + std::string(name) : std::string(name);
  const bool plain = word.find_first_not_of(
                         "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_./+,:@%-") ==
                     std::string::npos;
  if (plain) return word;
  std::string quoted = "'";
  // Nothing can be escaped inside single quotes, so a quote closes them, adds an escaped one and
  // opens them again: it's becomes 'it'\''s'.
  for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

void Report(std::string_view message) {
  std::cerr << "sitehull: " << Printable(message) << '\n';
}

}  // namespace sitehull
