#pragma once
// The year field as text in each output format. A site file's fields are
// bytes; the year is written as it stands wherever the format allows.
#include <string>
#include <string_view>

namespace sitehull {

// `bytes` as UTF-8: valid sequences kept, every byte that starts no valid
// sequence replaced by U+FFFD (so a field in an old 8-bit code page still
// shows where it stood).
std::string ValidUtf8(std::string_view bytes);

// A CSV field (RFC 4180): as it is, or in double quotes with its quotes
// doubled when it holds a comma, a quote, CR or LF.
void AppendCsvField(std::string& out, std::string_view field);

// A JSON string, quotes included, escaped by the JSON library; invalid
// UTF-8 replaced as in ValidUtf8.
void AppendJsonString(std::string& out, std::string_view text);

// Text for an XML document: ValidUtf8, markup characters escaped, and the
// characters XML forbids (controls other than tab, CR and LF; U+FFFE and
// U+FFFF) replaced by U+FFFD.
std::string XmlText(std::string_view text);

}  // namespace sitehull
