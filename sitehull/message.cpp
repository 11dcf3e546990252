#include "sitehull/message.hpp"

#include <cstdio>
#include <iostream>

#include "textio/format/utf8.hpp"

namespace sitehull {
namespace {

void AppendEscape(std::string& out, const char* format, unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, format, value);
  out += text;
}

}  // namespace

std::string Printable(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    const auto byte = static_cast<unsigned char>(bytes[at]);
    if (byte >= 0x80) {
      char32_t code;
      const std::size_t length = textio::Utf8SequenceLength(bytes, at, code);
      if (length == 0) {
        AppendEscape(out, "\\x%02x", byte);
        ++at;
      } else if (code < 0xA0) {
        AppendEscape(out, "\\u%04x", static_cast<unsigned>(code));
        at += length;
      } else {
        out += bytes.substr(at, length);
        at += length;
      }
      continue;
    }
    ++at;
    switch (byte) {
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (byte < 0x20 || byte == 0x7F) {
          AppendEscape(out, "\\x%02x", byte);
        } else {
          out += static_cast<char>(byte);
        }
    }
  }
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
  for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

void Report(std::string_view message) {
  std::cerr << "sitehull: " << Printable(message) << '\n';
}

}  // namespace sitehull
