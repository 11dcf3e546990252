#include "sitehull/text.hpp"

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
  std::string safe;
  if (policy == CellPolicy::kSafe) {
    if (!field.empty() && std::string_view("=+-@\t\r").find(field.front()) != std::string_view::npos) {
      safe += '\'';
    }
    ForEachCharacter(field, [&](char32_t code, std::string_view character) {
      if ((code < 0x20 && code != '\t' && code != '\r' && code != '\n') || code == 0x7F) {
        AppendHex(safe, "\\x%02x", static_cast<unsigned>(code));
      } else {
        safe += character;
      }
    });
    field = safe;
  }
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
    out += field;
    return;
  }
  out.reserve(out.size() + field.size() + 2);
  out += '"';
  for (std::size_t at = 0;;) {
    const std::size_t quote = field.find('"', at);
    out += field.substr(at, quote == std::string_view::npos ? quote : quote + 1 - at);
    if (quote == std::string_view::npos) break;
    out += '"';
    at = quote + 1;
  }
  out += '"';
}

void AppendJsonString(std::string& out, std::string_view text) {
  out.reserve(out.size() + text.size() + 2);
  out += '"';
  ForEachCharacter(text, [&](char32_t code, std::string_view character) {
    switch (code) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (code < 0x20) {
          AppendHex(out, "\\u%04x", static_cast<unsigned>(code));
        } else {
          out += character;
        }
    }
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
