#include "textio/files/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "textio/files/channel.hpp"
#include "textio/files/filename.hpp"
#include "textio/files/line_builder.hpp"
#include "textio/files/system_errors.hpp"
#include "textio/run/mainflow.hpp"
#include "textio/run/runerror.hpp"
#include "textio/run/stopsignal.hpp"
#include "textio/run/syscall.hpp"

namespace textio {
namespace {

// Why an open failed: a missing file (ENOENT) is told from a missing
// directory by the match of the name; every other reason by the errno table.
int OpenErrorNumber(int error, const MatchedPath& match, FileCall call, int missing_file) {
  if (error == ENOENT) return match.DirectoryFound() ? missing_file : err::kPathNotFound;
  return SystemErrorNumber(error, call);
}

// Takes the report's lock for as long as its descriptor is open: an open file
// description lock on the whole file, so two runs never write into one report
// at the same time. False when another holds a lock on the file. A file
// system without locks lets the report be written unlocked.
bool LockForWriting(int fd) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;  // from the start to the end, however long
  const int result = sys::Call([&] { return ::fcntl(fd, F_OFD_SETLK, &lock); });
  return result == 0 || (errno != EAGAIN && errno != EACCES);
}

// A FIFO waits in its open until the other side comes.
int OpenByPath(const std::string& path, int flags) {
  return sys::Open(path.c_str(), flags | O_CLOEXEC, 0666);
}

// At the end of a run nothing can report a failure any more: every channel
// is closed regardless. A run stopped by a signal writes whole lines only.
void CloseAllAtEnd() {
  for (int channel = kFirstChannel; channel <= kLastChannel; ++channel) {
    OpenFile& file = ChannelSlot(channel);
    if (file.mode == ChannelMode::kFree) continue;
    if (StopRequested()) DropUnfinishedLine(file);
    try {
      CloseChannel(file);
    } catch (const RunErrorRaised&) {
    }
  }
}

// The record of a channel that is to be opened: error 52 or 55 unless it is
// free. Whatever it opens is closed at the end of the run.
OpenFile& ClaimChannel(int channel) {
  OpenFile& file = ChannelSlot(channel);
  if (file.mode != ChannelMode::kFree) RunError(err::kFileAlreadyOpen);
  AtEndOfRun(CloseAllAtEnd);
  return file;
}

// The checks that both opens by name make first: the name (52, 64), then the
// channel (52, 55). Returns the free record and the name matched to the disk.
OpenFile& PrepareOpen(std::string_view name, int channel, MatchedPath& match) {
  const ShapedPath shaped = ShapeFileName(name);
  OpenFile& file = ClaimChannel(channel);
  match = MatchFileName(shaped);
  return file;
}

bool OpenElsewhere(dev_t device, ino_t inode) {
  for (int channel = kFirstChannel; channel <= kLastChannel; ++channel) {
    const OpenFile& file = ChannelSlot(channel);
    if (file.mode != ChannelMode::kFree && file.device == device && file.inode == inode) {
      return true;
    }
  }
  return false;
}

OpenFile& InputChannel(int channel, int output_error) {
  OpenFile& file = ChannelSlot(channel);
  if (file.mode == ChannelMode::kFree) RunError(err::kBadFileNameOrNumber);
  if (file.mode == ChannelMode::kOutput) RunError(output_error);
  return file;
}

// Bytes that a line treats specially; every other byte is copied as it is.
constexpr std::array<bool, 256> kSpecialBytes = [] {
  std::array<bool, 256> special{};
  for (unsigned char c : {'\0', '\n', '\r', '\x1a'}) special[c] = true;
  return special;
}();

// The first byte in [p, end) that a line treats specially, or end: eight
// bytes at a time, each tested for the four special values at once (a word
// holds one of them where a byte of it XOR the value is zero).
const unsigned char* FindSpecial(const unsigned char* p, const unsigned char* end) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u;
  // The lowest byte of v that is zero, exactly: the carries of the
  // subtraction reach only bytes above a zero one.
  const auto zeros = [](std::uint64_t v) { return (v - kOnes) & ~v & kHighs; };
  while (end - p >= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    // Byte i of the line as byte i of the word, on either byte order.
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    const std::uint64_t found = zeros(word) | zeros(word ^ kOnes * '\n') | zeros(word ^ kOnes * '\r') |
                                zeros(word ^ kOnes * 0x1A);
    if (found != 0) return p + std::countr_zero(found) / 8;
    p += 8;
  }
  while (p < end && !kSpecialBytes[*p]) ++p;
  return p;
}

}  // namespace

void OpenInput(std::string_view name, int channel) {
  MatchedPath match;
  OpenFile& file = PrepareOpen(name, channel, match);
  const int fd = OpenByPath(match.path, O_RDONLY);
  if (fd < 0) {
    RunError(OpenErrorNumber(errno, match, FileCall::kOpenInput, err::kFileNotFound));
  }
  struct stat status;
  if (::fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) {
    ::close(fd);
    RunError(err::kPathFileAccessError);  // a directory is not a file to read
  }
  AttachInput(file, fd, match.path, status.st_dev, status.st_ino);
}

void OpenInputDescriptor(int fd, std::string_view name, int channel) {
  OpenFile& file = ClaimChannel(channel);
  struct stat status;
  if (::fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) RunError(err::kPathFileAccessError);
  AttachInput(file, fd, std::string(name), status.st_dev, status.st_ino);
}

void OpenOutput(std::string_view name, int channel) {
  MatchedPath match;
  OpenFile& file = PrepareOpen(name, channel, match);
  // Without O_TRUNC: the old contents go at the first write or the close.
  const int fd = OpenByPath(match.path, O_WRONLY | O_CREAT);
  if (fd < 0) {
    RunError(OpenErrorNumber(errno, match, FileCall::kOpenOutput, err::kPathFileAccessError));
  }
  struct stat status;
  if (::fstat(fd, &status) != 0) {
    ::close(fd);
    RunError(err::kPathFileAccessError);
  }
  if (OpenElsewhere(status.st_dev, status.st_ino)) {
    ::close(fd);
    RunError(err::kFileAlreadyOpen);
  }
  // Only a regular file has contents to keep whole (not a terminal, a pipe,
  // /dev/null). It is locked before anything is removed: a run that finds it
  // in use leaves it as the other run writes it.
  const bool regular = S_ISREG(status.st_mode);
  if (regular && !LockForWriting(fd)) {
    ::close(fd);
    RunError(err::kPermissionDenied);
  }
  AttachOutput(file, fd, match.path, status.st_dev, status.st_ino, regular);
}

void ReadRecord(int channel, std::string& line) {
  OpenFile& file = InputChannel(channel, err::kInputPastEndOfFile);
  unsigned char byte;
  if (!PeekInput(file, byte) || byte == 26) {
    file.at_end = true;
    RunError(err::kInputPastEndOfFile);
  }
  LineBuilder built(line);
  bool after_line_feed = false;  // the last byte kept was a line feed
  while (PeekInput(file, byte)) {
    if (!kSpecialBytes[byte]) {
      // Copy the whole run of ordinary bytes at once: linear in the line.
      const unsigned char* run = file.input.get() + file.pos;
      const unsigned char* end = file.input.get() + file.fill;
      const unsigned char* stop = FindSpecial(run, end);
      built.Append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(stop - run));
      file.pos += static_cast<std::size_t>(stop - run);
      after_line_feed = false;
    } else if (byte == 0) {
      ++file.pos;
    } else if (byte == '\n') {
      built.Append('\n');
      ++file.pos;
      after_line_feed = true;
    } else if (byte == '\r' && after_line_feed) {
      built.Append('\r');
      ++file.pos;
      after_line_feed = false;
    } else if (byte == '\r') {
      ++file.pos;
      if (PeekInput(file, byte) && byte == '\n') ++file.pos;
      break;
    } else {  // Ctrl-Z: the end of the file
      file.at_end = true;
      break;
    }
  }
  built.Finish();
}

INTEGER AtEndOfFile(int channel) {
  OpenFile& file = InputChannel(channel, err::kBadFileMode);
  unsigned char byte;
  if (!PeekInput(file, byte) || byte == 26) {
    file.at_end = true;
    return -1;
  }
  return 0;
}

void CloseFiles(std::initializer_list<int> channels) {
  if (channels.size() == 0) {
    for (int channel = kFirstChannel; channel <= kLastChannel; ++channel) {
      OpenFile& file = ChannelSlot(channel);
      if (file.mode != ChannelMode::kFree) CloseChannel(file);
    }
    return;
  }
  for (int channel : channels) {
    OpenFile& file = ChannelSlot(channel);
    if (file.mode != ChannelMode::kFree) CloseChannel(file);
  }
}

Target& Channel(int channel) {
  OpenFile& file = ChannelSlot(channel);
  if (file.mode == ChannelMode::kFree) RunError(err::kBadFileNameOrNumber);
  if (file.mode == ChannelMode::kInput) RunError(err::kBadFileMode);
  return file.target;
}

}  // namespace textio
