#pragma once
// sitehull's messages on standard error. Their texts hold what came from
// outside (year fields, file names, option values, command words), which
// must not reach the terminal raw: a control character could retitle or
// recolour it, a line feed forge a second message.
#include <string>
#include <string_view>

namespace sitehull {

// `bytes` as a message shows them: line feed, carriage return and tab as
// \n, \r, \t; other control characters (C0 and DEL) as \x1b; C1 controls as
// \u009b; every byte that starts no valid UTF-8 sequence as \xff; all else
// as it stands.
std::string Printable(std::string_view bytes);

// A file name for a shell command that a message suggests: "./" before a
// leading "-", in single quotes when the shell would read it otherwise;
// `placeholder` for standard input ("-") and for a name that Printable would
// change, which no pasted command could name.
std::string ShellFileName(std::string_view name, std::string_view placeholder);

// "sitehull: " and `message`, made Printable, on one line of standard error.
void Report(std::string_view message);

}  // namespace sitehull
