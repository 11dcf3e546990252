#pragma once
// The PC character set (code page 437) and Unicode, both ways.
//
// Every cell of the screen holds one byte of this set. Bytes 1 to 31 and 127
// have glyphs of their own (a smiling face, card suits, arrows ...), so a cell
// is always drawn as a visible character and never as a control byte; byte 0
// is drawn as a blank.
#include <string>
#include <string_view>

namespace textio {

// The character shown for a byte (byte 0 gives U+0020).
char32_t Cp437ToUnicode(unsigned char byte);

// The same character as UTF-8, ready to be sent to a terminal (1 to 3 bytes).
std::string_view Cp437Utf8(unsigned char byte);

// The byte that shows `code_point`, or -1 when the set has no such character.
// Printable ASCII maps to itself; a few look-alikes are accepted as well (Greek
// beta and mu, the ohm sign). Byte 0 is never the answer.
int UnicodeToCp437(char32_t code_point);

// Cells as the UTF-8 text they show, for what leaves the screen (a typed
// reply): ASCII and the control codes stay the bytes they are, every other
// cell becomes its character.
std::string CellsToUtf8(std::string_view cells);

// UTF-8 text as the cells that show it (a reply read from a pipe, shown as
// typed): a character of the set becomes its cell, one that the set lacks the
// block (0xFE); a byte that is not UTF-8 is a cell of its own.
std::string Utf8ToCells(std::string_view text);

}  // namespace textio
