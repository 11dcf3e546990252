#include "sitehull/text.hpp"

#include <algorithm>
#include <cstdio>

#include "textio/format/utf8.hpp"

namespace sitehull {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// Calls `each(code, bytes)` for every character of `text`: an ASCII byte, a
// valid UTF-8 sequence, or U+FFFD for a byte that starts none.
template <class Each>
void ForEachCharacter(std::string_view text, Each each) {
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80) {
      each(static_cast<char32_t>(byte), text.substr(at++, 1));
      continue;
    }
    char32_t code;
    const std::size_t length = textio::Utf8SequenceLength(text, at, code);
    if (length == 0) {
      each(U'\uFFFD', kReplacement);
      ++at;
    } else {
      each(code, text.substr(at, length));
      at += length;
    }
  }
}

void AppendHex(std::string& out, const char* format, unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, format, value);
  out += text;
}

}  // namespace

std::string ValidUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  ForEachCharacter(bytes, [&](char32_t, std::string_view character) { out += character; });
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
    if (!field.empty() && std::string_view("=+-@\t\r").find(field.front()) != std::string_view::npos) {
      out += '\'';
    }
    ForEachCharacter(field, [&](char32_t code, std::string_view character) {
      if ((code < 0x20 && code != '\t' && code != '\r' && code != '\n') || code == 0x7F) {
        AppendHex(out, "\\x%02x", static_cast<unsigned>(code));
      } else {
        append(character);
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
      std::snprintf(hex, sizeof hex, "\\u%04x", static_cast<unsigned>(code));
      return hex;
  }
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view text) {
  char hex[16];
  std::size_t size = 2;
  ForEachCharacter(text, [&](char32_t code, std::string_view character) {
    const std::string_view escape = JsonEscape(code, hex);
    size += escape.empty() ? character.size() : escape.size();
  });
  out.reserve(out.size() + size);
  out += '"';
  ForEachCharacter(text, [&](char32_t code, std::string_view character) {
    const std::string_view escape = JsonEscape(code, hex);
    out += escape.empty() ? character : escape;
  });
  out += '"';
}

void AppendXmlText(std::string& out, std::string_view text) {
  out.reserve(out.size() + text.size());
  ForEachCharacter(text, [&](char32_t code, std::string_view character) {
    switch (code) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      case U'\uFFFE':
      case U'\uFFFF': out += kReplacement; break;
      default:
        if (code < 0x20 && code != '\t' && code != '\n' && code != '\r') {
          out += kReplacement;
        } else {
          out += character;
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
