#pragma once
// The number at the start of a text, such as a field of the site file.
#include <string_view>

namespace textio {

// Converts the leading numeric part of `text` to a 64-bit value.
//
// The text ends at a NUL or 255 characters after its first character that is
// not a blank, tab or line feed. Blanks, tabs, line feeds and carriage returns
// are skipped anywhere in a decimal number ("1 2 3" is 123, "- 5" is -5);
// letters are compared without regard to case.
//   Decimal: [sign] digits with at most one "." [E|D [sign] digits]. The
//     first character that does not fit ends the number ("12abc" is 12,
//     "1.5E" is 1.5); no digits at all give 0. At most 18 significant digits
//     are used, later ones only count for the magnitude; the result is the
//     nearest 64-bit value, and a magnitude beyond the 64-bit range raises
//     error 6.
//   "&H" hexadecimal, "&O" or "&" + digit octal, with no blanks skipped: a
//     value up to 65535 is a 16-bit two's complement number ("&HFFFF" is
//     -1), a larger one a 32-bit one; one beyond 32 bits raises error 6.
//   A type mark right after the number is consumed: "!" and "#" always;
//     "%" only for a number without point and exponent from -32768 to
//     32767, "&" only for one without point and exponent that fits in 32
//     bits; otherwise they raise error 13.
// A zero result is +0. A caller that keeps the result in a SINGLE stores it
// with Store(Ext(value)), which rounds and checks the SINGLE range.
double ParseNumber(std::string_view text);

}  // namespace textio
