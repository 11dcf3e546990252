/*
 * Makes arbitrary bytes fit for CSV, JSON and XML output. ValidUtf8 does the repair for the JSON
 * and XML paths, which then escape what their format reserves, while the CSV path passes the bytes
 * through and adds only quotes.
 */
#include "sitehull/text.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "textio/format/utf8.hpp"

namespace sitehull {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

}  // namespace

std::string ValidUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    if (static_cast<unsigned char>(bytes[at]) < 0x80) {
      out += bytes[at++];
      continue;
    }
    char32_t code;
    const std::size_t length = textio::Utf8SequenceLength(bytes, at, code);
    if (length == 0) {
      out += kReplacement;
      // Only the one bad byte is passed over, so a valid sequence right after it is kept: a, 0xE9,
      // b becomes a, U+FFFD, b.
      ++at;
    } else {
      out += bytes.substr(at, length);
      at += length;
    }
  }
  return out;
}

void AppendCsvField(std::string& out, std::string_view field) {
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
    out += field;
    return;
  }
  out += '"';
  for (char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

void AppendJsonString(std::string& out, std::string_view text) {
  // Years and rule names are nearly always printable ASCII without quotes
  // or backslashes, which need no escaping: written at once, as the library
  // would write them.
  const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
    // Bytes from 0x80 up fail one of the two bounds whether char is signed or not, so they go to
    // the library path.
    return c >= 0x20 && c < 0x7F && c != '"' && c != '\\';
  });
  if (plain) {
    out += '"';
    out += text;
    out += '"';
    return;
  }
  // dump() throws on invalid UTF-8 by default, so the bytes are repaired first.
  out += nlohmann::json(ValidUtf8(text)).dump();
}

std::string XmlText(std::string_view text) {
  std::string valid = ValidUtf8(text);
  // U+FFFE and U+FFFF are valid UTF-8 but no XML characters.
  for (std::size_t at = 0; (at = valid.find("\xEF\xBF", at)) != std::string::npos; at += 3) {
    // In valid UTF-8 0xEF is only a lead byte, so a match starts a whole character. The
    // replacement is three bytes long too, which keeps the step of 3 right.
    if (at + 2 < valid.size() && (valid[at + 2] == '\xBE' || valid[at + 2] == '\xBF')) {
      valid.replace(at, 3, kReplacement);
    }
  }
  std::string out;
  for (const char c : valid) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default:
        if (byte < 0x20 && c != '\t' && c != '\n' && c != '\r') {
          out += kReplacement;
        } else {
          out += c;
        }
    }
  }
  return out;
}

}  // namespace sitehull
