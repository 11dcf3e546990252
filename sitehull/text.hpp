#pragma once
// The year field as text in each output format. A site file's fields are
// bytes; each format gets them in the form it can hold, appended straight
// to the output's text (a field of 100 MB is not copied on the way).
#include <string>
#include <string_view>

#include "textio/format/utf8.hpp"

namespace sitehull {

// Calls `each(code, character, valid)` for every character of `text`: an
// ASCII byte or a valid UTF-8 sequence (valid), or a byte that starts none
// (not valid: code U+FFFD, `character` that byte alone).
template <class Each>
void ForEachCharacter(std::string_view text, Each each) {
  for (std::size_t at = 0; at < text.size();) {
    char32_t code = static_cast<unsigned char>(text[at]);
    const std::size_t length = code < 0x80 ? 1 : textio::Utf8SequenceLength(text, at, code);
    if (length == 0) {
      each(U'\uFFFD', text.substr(at++, 1), false);
    } else {
      each(code, text.substr(at, length), true);
      at += length;
    }
  }
}

// The length of the longest start of `text` of at most `most` bytes that
// does not end inside a UTF-8 sequence (a label cut to fit).
std::size_t Utf8Cut(std::string_view text, std::size_t most);

// Appends `value` in `format` (a printf format of one unsigned: "\\x%02x").
void AppendNumbered(std::string& out, const char* format, unsigned value);

// `bytes` as UTF-8: valid sequences kept, every byte that starts no valid
// sequence replaced by U+FFFD (so a field in an old 8-bit code page still
// shows where it stood).
std::string ValidUtf8(std::string_view bytes);

// How a CSV text cell is written.
enum class CellPolicy {
  // For spreadsheets: invalid UTF-8 as in ValidUtf8; control characters
  // other than tab, CR and LF escaped as \x1b (DEL as \x7f); a "'" before a
  // cell that begins with =, +, -, @, tab or CR, which a spreadsheet would
  // otherwise take for a formula.
  kSafe,
  kRaw,  // the bytes as they stand
};

// A CSV field (RFC 4180): the text as `policy` makes it, as it is or in
// double quotes with its quotes doubled when it holds a comma, a quote, CR
// or LF.
void AppendCsvField(std::string& out, std::string_view field, CellPolicy policy);

// A JSON string, quotes included, escaped as the JSON library writes it
// (\", \\, \b, \f, \n, \r, \t, \u001b); invalid UTF-8 replaced as in
// ValidUtf8.
void AppendJsonString(std::string& out, std::string_view text);

// Text for an XML document: ValidUtf8, markup characters escaped, and the
// characters XML forbids (controls other than tab, CR and LF; U+FFFE and
// U+FFFF) replaced by U+FFFD.
void AppendXmlText(std::string& out, std::string_view text);
std::string XmlText(std::string_view text);

}  // namespace sitehull
