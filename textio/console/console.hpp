#pragma once
// The console: a 25 by 80 text screen with a cursor, and the keyboard.
//
// Rows and columns count from 1. Rows 1 to 24 are the text window, which line
// ends scroll; row 25 lies outside it. Errors are run-time errors (5 for a
// place off the screen, 62 when a reply is read past the end of a redirected
// standard input).
#include <string>
#include <string_view>

#include "textio/format/target.hpp"

namespace textio {

// Called first by each program: finds the terminal once (terminal.hpp: none
// when both standard input and output are redirected) and routes the fatal
// error report and the break through the console. Changes nothing on the
// screen. A run that writes before any ClearScreen starts where the
// terminal's cursor stands, after the text already on that row.
void StartConsole();

// Blanks all 25 rows and puts the cursor at row 1, column 1.
void ClearScreen();

// Puts the cursor at a row 1..24 (25 while the function-key legend is hidden)
// and a column 1..80; anything else raises error 5 and leaves the cursor.
void MoveCursor(int row, int column);

// The console as a target of output statements: Column() is the cursor column
// minus 1 (0..80), Width() is 80; writing at column 81 goes on at column 1 of
// the next row, and the line end moves to column 1 of the next row.
Target& Console();

// Writes the prompt at the cursor exactly as given, lets the user edit a reply
// right after it until Enter, moves to column 1 of the next row, and stores
// the reply's string (leading blanks skipped, an optional pair of double
// quotes, trailing blanks removed). A reply with anything left over (such as
// a comma and more text) gives an empty row, "Redo from start" and the whole
// question again on the next row. Ctrl-C ends the program with a break.
// The reply is delivered in UTF-8, the encoding of the terminal and of the
// names a shell passes: a typed character of the PC set becomes its UTF-8.
//
// When standard input is not the terminal, the reply is read from it byte by
// byte under the same rules, and shown as if typed (its UTF-8 as the
// characters it stands for): a carriage return, a line feed, or the two
// together end it; its end raises error 62. Its bytes are the reply as they
// came.
void AskLine(std::string_view prompt, std::string& reply);

}  // namespace textio
