#include "textio/files/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <span>

#include "textio/files/channel.hpp"
#include "textio/files/filename.hpp"
#include "textio/arith/mainflow.hpp"
#include "textio/arith/runerror.hpp"

namespace textio {
namespace {

struct ErrnoError {
  int error;
  int number;
};

// Why an open failed, by errno. A missing file or directory (ENOENT) is told
// apart by the match of the name, so it is not in these tables. Linux has no
// locks that refuse an open; a busy file is the nearest thing (70).
constexpr ErrnoError kInputErrors[] = {
    {ENOTDIR, err::kPathNotFound}, {EACCES, err::kPathFileAccessError}, {EPERM, err::kPathFileAccessError}, {EISDIR, err::kPathFileAccessError}, {ETXTBSY, err::kPermissionDenied}, {EBUSY, err::kPermissionDenied},
};
constexpr int kOtherInputError = err::kFileNotFound;

constexpr ErrnoError kOutputErrors[] = {
    {ENOTDIR, err::kPathNotFound}, {EMFILE, err::kTooManyFiles}, {ENFILE, err::kTooManyFiles}, {ENOSPC, err::kTooManyFiles}, {EDQUOT, err::kTooManyFiles}, {EACCES, err::kPathFileAccessError},
    {EPERM, err::kPathFileAccessError},   {EROFS, err::kPathFileAccessError},  {EISDIR, err::kPathFileAccessError}, {ETXTBSY, err::kPermissionDenied}, {EBUSY, err::kPermissionDenied},
};
constexpr int kOtherOutputError = err::kPathFileAccessError;

int OpenErrorNumber(int error, const MatchedPath& match, std::span<const ErrnoError> table,
                    int missing_file, int other) {
  if (error == ENOENT) return match.DirectoryFound() ? missing_file : err::kPathNotFound;
  for (const ErrnoError& entry : table) {
    if (entry.error == error) return entry.number;
  }
  return other;
}

int OpenRetrying(const std::string& path, int flags) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// At the end of a run nothing can report a failure any more: every channel
// is closed regardless.
void CloseAllAtEnd() {
  for (int channel = kFirstChannel; channel <= kLastChannel; ++channel) {
    OpenFile& file = ChannelSlot(channel);
    if (file.mode == ChannelMode::kFree) continue;
    try {
      CloseChannel(file);
    } catch (const RunErrorSignal&) {
    }
  }
}

// The checks that both opens make first: the name (52, 64), then the channel
// (52, 55). Returns the free record and the name matched to the disk.
OpenFile& PrepareOpen(std::string_view name, int channel, MatchedPath& match) {
  const ShapedPath shaped = ShapeFileName(name);
  OpenFile& file = ChannelSlot(channel);
  if (file.mode != ChannelMode::kFree) RunError(err::kFileAlreadyOpen);
  AtEndOfRun(CloseAllAtEnd);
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

}  // namespace

void OpenInput(std::string_view name, int channel) {
  MatchedPath match;
  OpenFile& file = PrepareOpen(name, channel, match);
  const int fd = OpenRetrying(match.path, O_RDONLY);
  if (fd < 0) {
    RunError(OpenErrorNumber(errno, match, kInputErrors, err::kFileNotFound, kOtherInputError));
  }
  struct stat status;
  if (::fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) {
    ::close(fd);
    RunError(err::kPathFileAccessError);  // a directory is not a file to read
  }
  AttachInput(file, fd, match.path, status.st_dev, status.st_ino);
}

void OpenInputDescriptor(int fd, std::string_view name, int channel) {
  OpenFile& file = ChannelSlot(channel);
  if (file.mode != ChannelMode::kFree) RunError(err::kFileAlreadyOpen);
  AtEndOfRun(CloseAllAtEnd);
  struct stat status;
  if (::fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) RunError(err::kPathFileAccessError);
  AttachInput(file, fd, std::string(name), status.st_dev, status.st_ino);
}

void OpenOutput(std::string_view name, int channel) {
  MatchedPath match;
  OpenFile& file = PrepareOpen(name, channel, match);
  // Without O_TRUNC: the old contents go at the first write or the close.
  const int fd = OpenRetrying(match.path, O_WRONLY | O_CREAT);
  if (fd < 0) {
    RunError(OpenErrorNumber(errno, match, kOutputErrors, kOtherOutputError,
                             kOtherOutputError));
  }
  struct stat status;
  if (::fstat(fd, &status) != 0) {
    ::close(fd);
    RunError(kOtherOutputError);
  }
  if (OpenElsewhere(status.st_dev, status.st_ino)) {
    ::close(fd);
    RunError(err::kFileAlreadyOpen);
  }
  // Only a regular file has contents to remove (not a terminal, a pipe).
  AttachOutput(file, fd, match.path, status.st_dev, status.st_ino, S_ISREG(status.st_mode));
}

void ReadRecord(int channel, std::string& line) {
  OpenFile& file = InputChannel(channel, 62);
  unsigned char byte;
  if (!PeekInput(file, byte) || byte == 26) {
    file.at_end = true;
    RunError(err::kInputPastEndOfFile);
  }
  line.clear();
  bool after_line_feed = false;  // the last byte kept was a line feed
  while (PeekInput(file, byte)) {
    if (!kSpecialBytes[byte]) {
      // Copy the whole run of ordinary bytes at once: linear in the line.
      const unsigned char* run = file.input.get() + file.pos;
      const unsigned char* end = file.input.get() + file.fill;
      const unsigned char* stop =
          std::find_if(run, end, [](unsigned char c) { return kSpecialBytes[c]; });
      line.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(stop - run));
      file.pos += static_cast<std::size_t>(stop - run);
      after_line_feed = false;
    } else if (byte == 0) {
      ++file.pos;
    } else if (byte == '\n') {
      line += '\n';
      ++file.pos;
      after_line_feed = true;
    } else if (byte == '\r' && after_line_feed) {
      line += '\r';
      ++file.pos;
      after_line_feed = false;
    } else if (byte == '\r') {
      ++file.pos;
      if (PeekInput(file, byte) && byte == '\n') ++file.pos;
      return;
    } else {  // Ctrl-Z: the end of the file
      file.at_end = true;
      return;
    }
  }
}

INTEGER AtEndOfFile(int channel) {
  OpenFile& file = InputChannel(channel, 54);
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
