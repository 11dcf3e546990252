/*
 * Turns the raw bytes of a field into text that CSV, JSON or XML can hold. Apart from the raw CSV
 * policy, the writers walk the field with ForEachCharacter, which hands over one character at a
 * time and says whether it was valid UTF-8; Valid then puts U+FFFD in place of a bad byte. The
 * Append functions add to the end of the caller's string and leave what it already holds.
 */
#include "sitehull/text.hpp"

#include <algorithm>
#include <cstdio>


namespace sitehull {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// The character in place of a byte that starts no UTF-8 sequence.
std::string_view Valid(std::string_view character, bool valid) { return valid ? character : kReplacement; }

}  // namespace

std::size_t Utf8Cut(std::string_view text, std::size_t most) {
  // Backs up while the first byte left out is a continuation byte. In a text of "a" and a two-byte
  // character, a limit of 2 lands on the second byte of that character, so the cut moves to 1.
  // When the whole text fits, the loop reads nothing.
  std::size_t cut = std::min(text.size(), most);
  while (cut < text.size() && cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return cut;
}

void AppendNumbered(std::string& out, const char* format, unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, format, value);
  out += text;
}

std::string ValidUtf8(std::string_view bytes) {
  std::string out;
  // Only a first guess: a replaced byte grows from one byte to three.
  out.reserve(bytes.size());
  ForEachCharacter(bytes, [&](char32_t, std::string_view character, bool valid) { out += Valid(character, valid); });
  return out;
}

void AppendCsvField(std::string& out, std::string_view field, CellPolicy policy) {
  // Neither the quote nor the escapes bring a comma, a quote, CR or LF: the
  // field alone tells whether the cell needs quotes.
  const bool quoted = field.find_first_of(",\"\r\n") != std::string_view::npos;
  // Room for the whole cell at once: a long field is not copied as the text grows.
  out.reserve(out.size() + field.size() + 3 +
              (quoted ? static_cast<std::size_t>(std::count(field.begin(), field.end(), '"')) : 0));
  if (quoted) out += '"';
  // Doubles quotes only inside a quoted cell. An unquoted cell holds none, so its text goes in
  // unchanged.
  const auto append = [&](std::string_view text) {
    if (!quoted) {
      out += text;
      return;
    }
    for (const char c : text) {
      if (c == '"') out += '"';
      out += c;
    }
  };
  if (policy == CellPolicy::kRaw) {
    append(field);
  } else {
    // The apostrophe goes in after the opening quote, so it becomes part of the cell: =1,2 is
    // written as "'=1,2".
    if (!field.empty() && std::string_view("=+-@\t\r").find(field.front()) != std::string_view::npos) {
      out += '\'';
    }
    ForEachCharacter(field, [&](char32_t code, std::string_view character, bool valid) {
      // An invalid byte arrives with code U+FFFD, so it never takes this branch and is replaced
      // below.
      if ((code < 0x20 && code != '\t' && code != '\r' && code != '\n') || code == 0x7F) {
        AppendNumbered(out, "\\x%02x", static_cast<unsigned>(code));
      } else {
        append(Valid(character, valid));
      }
    });
  }
  if (quoted) out += '"';
}

namespace {

// What a character becomes in a JSON string: its escape, or "" for itself.
std::string_view JsonEscape(char32_t code, char (&hex)[16]) {
  switch (code) {
    case '"': return "\\\"";
    case '\\': return "\\\\";
    case '\b': return "\\b";
    case '\f': return "\\f";
    case '\n': return "\\n";
    case '\r': return "\\r";
    case '\t': return "\\t";
    default:
      if (code >= 0x20) return "";
      // The returned view points into the caller's buffer, and the next control character
      // overwrites it: use the view before calling again.
      std::snprintf(hex, sizeof hex, "\\u%04x", static_cast<unsigned>(code));
      return hex;
  }
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view text) {
  char hex[16];
  // The first pass only measures, starting from the two enclosing quotes, so the second appends
  // without regrowing the string. For a"b the size is 2 + 1 + 2 + 1 = 6. Both passes must choose
  // the same text for each character.
  std::size_t size = 2;
  ForEachCharacter(text, [&](char32_t code, std::string_view character, bool valid) {
    const std::string_view escape = JsonEscape(code, hex);
    size += escape.empty() ? Valid(character, valid).size() : escape.size();
  });
  out.reserve(out.size() + size);
  out += '"';
  ForEachCharacter(text, [&](char32_t code, std::string_view character, bool valid) {
    const std::string_view escape = JsonEscape(code, hex);
    out += escape.empty() ? Valid(character, valid) : escape;
  });
  out += '"';
}

void AppendXmlText(std::string& out, std::string_view text) {
  out.reserve(out.size() + text.size());
  ForEachCharacter(text, [&](char32_t code, std::string_view character, bool valid) {
    switch (code) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      // Both code points have a regular UTF-8 encoding, so the valid flag alone would let them
      // through.
      case U'\uFFFE':
      case U'\uFFFF': out += kReplacement; break;
      default:
        if (code < 0x20 && code != '\t' && code != '\n' && code != '\r') {
          out += kReplacement;
        } else {
          out += Valid(character, valid);
        }
    }
  });
}

std::string XmlText(std::string_view text) {
  std::string out;
  AppendXmlText(out, text);
  return out;
}

}  // namespace sitehull
