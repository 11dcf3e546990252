#include "textio/files/system_errors.hpp"

#include <cerrno>

#include "textio/arith/runerror.hpp"

namespace textio {
namespace {

// 0: the call's default (kDefaults below).
struct ErrnoRow {
  int error;
  int open_input;
  int open_output;
  int write;
};

constexpr int kNot = 0;

// Linux's file locks never refuse an open; a busy file is the nearest thing
// to a file in use by another program (70).
constexpr ErrnoRow kRows[] = {
    // errno    open input                 open output                write
    {ENOTDIR, err::kPathNotFound, err::kPathNotFound, kNot},
    {EMFILE, kNot, err::kTooManyFiles, kNot},
    {ENFILE, kNot, err::kTooManyFiles, kNot},
    {ENOSPC, kNot, err::kTooManyFiles, err::kDiskFull},
    {EDQUOT, kNot, err::kTooManyFiles, err::kDiskFull},
    {EFBIG, kNot, kNot, err::kDiskFull},
    {EACCES, err::kPathFileAccessError, err::kPathFileAccessError, err::kPathFileAccessError},
    {EPERM, err::kPathFileAccessError, err::kPathFileAccessError, err::kPathFileAccessError},
    {EROFS, kNot, err::kPathFileAccessError, kNot},
    {EISDIR, err::kPathFileAccessError, err::kPathFileAccessError, kNot},
    {ETXTBSY, err::kPermissionDenied, err::kPermissionDenied, kNot},
    {EBUSY, err::kPermissionDenied, err::kPermissionDenied, kNot},
};

constexpr int kDefaults[] = {err::kFileNotFound, err::kPathFileAccessError, err::kDeviceIoError};

int Column(const ErrnoRow& row, FileCall call) {
  switch (call) {
    case FileCall::kOpenInput:
      return row.open_input;
    case FileCall::kOpenOutput:
      return row.open_output;
    case FileCall::kWrite:
      return row.write;
  }
  return kNot;
}

}  // namespace

int SystemErrorNumber(int error, FileCall call) {
  for (const ErrnoRow& row : kRows) {
    if (row.error == error && Column(row, call) != kNot) return Column(row, call);
  }
  return kDefaults[static_cast<int>(call)];
}

}  // namespace textio
