#pragma once
// Sequential files on numbered channels 1 to 255.
//
// A channel is free, open for input or open for output. It becomes open by
// OpenInput or OpenOutput and free again by CloseFiles or at the end of the
// run (every open channel is closed then, once, however the run ends).
//
// Names are checked, shaped and matched to the file system as filename.hpp
// describes. Failures are run-time errors:
//   channel outside 1 to 255                            52 (every operation)
//   empty name / bad name                               52 / 64
//   channel already open; for output also the same
//   file (same device and inode) open on another one    55
//   OpenInput: a directory of the path missing          76
//              the file missing, any other failure      53
//              access denied (also: the name is a
//              directory)                               75
//              file busy (in use by another program)    70
//   OpenOutput: a directory of the path missing         76
//              too many open files, directory or
//              inodes full                              67
//              file busy, or a regular file locked by
//              another run (see OpenOutput)             70
//              access denied, any other failure         75
//   writing: the disk cannot take it all                61
//            access denied 75, any other failure        57
//   reading: a failure of the system's read             57
#include <initializer_list>
#include <string>
#include <string_view>

#include "textio/arith/arith.hpp"
#include "textio/format/target.hpp"

namespace textio {

// Opens an existing file for reading, with an empty buffer.
void OpenInput(std::string_view name, int channel);

// Makes `fd`, a descriptor the caller has open for reading (standard input,
// or a file opened by a name that the rules above do not apply to), the input
// channel `channel`; it then reads and ends like a file opened by OpenInput,
// and closing the channel closes `fd`. `name` is recorded as the file's
// name. Error 55 when the channel is open, 75 when `fd` is a directory.
void OpenInputDescriptor(int fd, std::string_view name, int channel);

// Opens a file for writing, creating it when it does not exist. An existing
// file keeps its old contents until the first write to the disk (when the
// 512-byte buffer is full) or the close, whichever comes first: then it is
// emptied, so that it holds exactly what the program writes. A regular file
// is locked (an exclusive lock of its open file description) from the open
// to the close; one that another process holds locked raises error 70 and is
// left untouched, so a report is only ever one run's.
void OpenOutput(std::string_view name, int channel);

// Reads the next line of an input channel into `line`, without its line end.
// A carriage return ends a line (a line feed right after it is taken along);
// a line feed is an ordinary character, and so is a carriage return right
// after a line feed that belongs to the line. NUL bytes are dropped. A byte
// 26 (Ctrl-Z) is the end of the file; so is the physical end, which also
// ends the last line. There is no length limit. Error 52 for a free channel;
// error 62 for an output channel, and when no character is left, with
// `line` unchanged.
void ReadRecord(int channel, std::string& line);

// -1 when nothing more can be read (the physical end, or Ctrl-Z next), else
// 0. Takes no character. Error 52 for a free channel, 54 for output.
INTEGER AtEndOfFile(int channel);

// Closes the listed channels in order (a free one is skipped): an output
// channel's buffer is written, and the file emptied if nothing was written
// to it. With no channel listed, closes every open channel. A failure of the
// last write raises its error once the channel is free.
void CloseFiles(std::initializer_list<int> channels = {});

// An output channel as a target of output statements: column an 8-bit
// counter of the characters since the last carriage return, width 255 (no
// limit), line end CR LF. Error 52 for a free channel, 54 for input.
Target& Channel(int channel);

}  // namespace textio
