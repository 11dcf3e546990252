#include "textio/files/channel.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <utility>

#include "textio/run/runerror.hpp"
#include "textio/run/stopsignal.hpp"
#include "textio/run/syscall.hpp"
#include "textio/files/system_errors.hpp"

namespace textio {
namespace {

// The channel number is the index, so element 0 exists but ChannelSlot refuses it.
std::array<OpenFile, kLastChannel + 1>& Table() {
  static std::array<OpenFile, kLastChannel + 1> table;
  return table;
}

// Clears the record in place, because its `target` holds a reference to this same object. It does
// not close `fd`; CloseChannel does that first.
void Reset(OpenFile& file) {
  file.mode = ChannelMode::kFree;
  file.fd = -1;
  file.name.clear();
  file.device = 0;
  file.inode = 0;
  file.input.reset();
  file.fill = file.pos = 0;
  file.at_end = false;
  file.count = 0;
  file.column = 0;
  file.pending_truncation = false;
}

void CheckOutput(const OpenFile& file) {
  if (file.mode == ChannelMode::kFree) RunError(err::kBadFileNameOrNumber);
  if (file.mode == ChannelMode::kInput) RunError(err::kBadFileMode);
}

}  // namespace

OpenFile& ChannelSlot(int channel) {
  if (channel < kFirstChannel || channel > kLastChannel) RunError(err::kBadFileNameOrNumber);
  return Table()[static_cast<std::size_t>(channel)];
}

namespace {

// A fresh slot for an opened file: what both modes record.
void Attach(OpenFile& file, ChannelMode mode, int fd, std::string name, dev_t device, ino_t inode) {
  Reset(file);
  file.mode = mode;
  file.fd = fd;
  file.name = std::move(name);
  file.device = device;
  file.inode = inode;
}

}  // namespace

void AttachInput(OpenFile& file, int fd, std::string name, dev_t device, ino_t inode) {
  Attach(file, ChannelMode::kInput, fd, std::move(name), device, inode);
  file.input = std::make_unique<unsigned char[]>(kInputBufferSize);
}

void AttachOutput(OpenFile& file, int fd, std::string name, dev_t device, ino_t inode,
                  bool truncate) {
  Attach(file, ChannelMode::kOutput, fd, std::move(name), device, inode);
  file.pending_truncation = truncate;
}

bool PeekInput(OpenFile& file, unsigned char& byte) {
  if (file.at_end) return false;
  if (file.pos == file.fill) {
    // Each block read first looks for a stop: a line that never ends (a
    // device of endless bytes) still ends the run when one is requested.
    const ssize_t n = sys::Read(file.fd, file.input.get(), kInputBufferSize);
    if (n < 0) RunError(err::kDeviceIoError);
    file.pos = 0;
    file.fill = static_cast<std::size_t>(n);
    if (n == 0) {
      file.at_end = true;
      return false;
    }
  }
  byte = file.input[file.pos];
  return true;
}

void FlushOutput(OpenFile& file) {
  const std::size_t count = std::exchange(file.count, 0);
  if (file.pending_truncation) {
    if (::ftruncate(file.fd, 0) != 0) RunError(SystemErrorNumber(errno, FileCall::kWrite));
    file.pending_truncation = false;
  }
  std::string_view rest(file.output.data(), count);
  bool written;
  try {
    written = sys::WriteAll(file.fd, rest);
  } catch (const RunStopped&) {
    // Only a pipe or a device blocks a write. What a stop broke off stays in
    // the buffer, so that the end of the run still writes up to its last
    // whole line.
    std::memmove(file.output.data(), rest.data(), rest.size());
    file.count = rest.size();
    throw;
  }
  // A stopped run's end gives up what cannot be written: nothing to report.
  if (!written && !StopRequested()) RunError(SystemErrorNumber(errno, FileCall::kWrite));
}

void CloseChannel(OpenFile& file) {
  std::exception_ptr failure;
  if (file.mode == ChannelMode::kOutput) {
    try {
      FlushOutput(file);
    } catch (const RunErrorRaised&) {
      failure = std::current_exception();
    }
  }
  // close() can report a write that failed late (on a network file system).
  const bool closed = ::close(file.fd) == 0;
  const int close_error = errno;
  const bool output = file.mode == ChannelMode::kOutput;
  Reset(file);
  if (failure) std::rethrow_exception(failure);
  if (!closed && output && close_error != EINTR) RunError(SystemErrorNumber(close_error, FileCall::kWrite));
}

void DropUnfinishedLine(OpenFile& file) {
  if (file.mode != ChannelMode::kOutput) return;
  // The last write of a stopped run never waits: a pipe that is full keeps
  // the rest.
  const int flags = ::fcntl(file.fd, F_GETFL);
  if (flags >= 0) ::fcntl(file.fd, F_SETFL, flags | O_NONBLOCK);
  const std::string_view held(file.output.data(), file.count);
  const std::size_t last_end = held.rfind('\n');
  // With "AB\r\nCD" held, the last line feed is at index 3, so 4 bytes stay and "CD" is dropped.
  file.count = last_end == std::string_view::npos ? 0 : last_end + 1;
}

int ChannelTarget::Column() const { return file_.column; }

void ChannelTarget::Write(std::string_view text) {
  CheckOutput(file_);
  // As much as the buffer holds at a time, the column brought up to the end
  // of each piece before the buffer is written, as byte by byte.
  while (!text.empty()) {
    const std::size_t piece = std::min(text.size(), kOutputBufferSize - file_.count);
    file_.column = ChannelColumnAfter(file_.column, text.substr(0, piece));
    std::memcpy(file_.output.data() + file_.count, text.data(), piece);
    file_.count += piece;
    text.remove_prefix(piece);
    if (file_.count == kOutputBufferSize) FlushOutput(file_);
  }
}

}  // namespace textio
