#pragma once
// A target of output statements: the console or an output channel.
#include <string_view>

namespace textio {

class Target {
 public:
  virtual ~Target() = default;
  // Characters written since the last line end, 0-based (the console: cursor
  // column minus 1, 0 to 80; a channel: an 8-bit counter).
  virtual int Column() const = 0;
  // 80 for the console; 255 for a channel, which means unlimited.
  virtual int Width() const = 0;
  // Writes the bytes at the current position, advancing the column.
  virtual void Write(std::string_view text) = 0;
  // The target's line end (CR LF in a file, next row on the console).
  virtual void LineEnd() = 0;
};

}  // namespace textio
