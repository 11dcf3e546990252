#pragma once
// The channel table behind the sequential files (files.hpp): one record per
// channel 1 to 255, alive for the whole run, and the buffering of its reads
// and writes. Used by files.cpp (tests read its buffer sizes).
#include <sys/types.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "textio/format/target.hpp"

namespace textio {

inline constexpr int kFirstChannel = 1;
inline constexpr int kLastChannel = 255;
inline constexpr std::size_t kOutputBufferSize = 512;
// Big enough that a long line costs few system reads.
inline constexpr std::size_t kInputBufferSize = 64 * 1024;

enum class ChannelMode { kFree, kInput, kOutput };

struct OpenFile;

// A channel's column after writing `byte`: the printing characters (code 32
// and above) count since the last carriage return, in 8 bits (255 + 1 gives
// 0); a carriage return sets it to 0; other control characters leave it.
inline std::uint8_t ChannelColumnAfter(std::uint8_t column, unsigned char byte) {
  if (byte == '\r') return 0;
  return byte >= 32 ? static_cast<std::uint8_t>(column + 1) : column;
}

// The same after every byte of `text`: the bytes from 32 up after its last
// carriage return (or after `column` when it has none), in eight bits.
inline std::uint8_t ChannelColumnAfter(std::uint8_t column, std::string_view text) {
  const std::size_t last_return = text.rfind('\r');
  unsigned count = last_return == std::string_view::npos ? column : 0;
  for (std::size_t i = last_return == std::string_view::npos ? 0 : last_return + 1; i < text.size(); ++i) {
    count += static_cast<unsigned char>(text[i]) >= 32 ? 1 : 0;
  }
  return static_cast<std::uint8_t>(count);
}

// The output statements' view of an output channel.
class ChannelTarget final : public Target {
 public:
  explicit ChannelTarget(OpenFile& file) : file_(file) {}
  int Column() const override;
  int Width() const override { return 255; }
  void Write(std::string_view text) override;
  void LineEnd() override { Write("\r\n"); }

 private:
  OpenFile& file_;
};

struct OpenFile {
  ChannelMode mode = ChannelMode::kFree;
  int fd = -1;
  std::string name;  // the full path the file was opened by
  dev_t device = 0;
  ino_t inode = 0;

  // Input: the buffer is allocated at the open and freed at the close.
  std::unique_ptr<unsigned char[]> input;
  std::size_t fill = 0;   // bytes in the buffer
  std::size_t pos = 0;    // next byte to take
  bool at_end = false;    // nothing more can be read

  // Output.
  std::array<char, kOutputBufferSize> output{};
  std::size_t count = 0;          // bytes waiting in the buffer
  std::uint8_t column = 0;        // wraps from 255 to 0
  bool pending_truncation = false;  // the old contents are still to be removed

  ChannelTarget target{*this};
};

// The record of `channel`; error 52 outside 1 to 255.
OpenFile& ChannelSlot(int channel);

// Makes the free `file` an open channel on `fd` (already checked).
void AttachInput(OpenFile& file, int fd, std::string name, dev_t device, ino_t inode);
void AttachOutput(OpenFile& file, int fd, std::string name, dev_t device, ino_t inode,
                  bool truncate);

// The next input byte without taking it; false when nothing more can be
// read (the physical end sets `at_end`). A failed read raises 57.
bool PeekInput(OpenFile& file, unsigned char& byte);

// Writes the output buffer to the file, removing the old contents first when
// that is still pending. The buffer is empty afterwards, even when the write
// fails with 61, 75 or 57.
void FlushOutput(OpenFile& file);

// Frees an open channel: writes an output channel's buffer (emptying the file
// if nothing was written), closes the system's file. A write failure is
// raised after the channel is free.
void CloseChannel(OpenFile& file);

// Drops what an output channel's buffer holds after its last line end, and
// makes its last write one that never waits: a run stopped by a signal
// leaves its files on a whole line, and ends promptly.
void DropUnfinishedLine(OpenFile& file);

}  // namespace textio
