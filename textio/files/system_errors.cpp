#include "textio/files/system_errors.hpp"

#include <cerrno>

#include "textio/run/runerror.hpp"

namespace textio {
namespace {

// One errno's error for each call; kNot where the call's own default (the
// last row) stands.
struct ErrnoRow {
  int error;
  int open_input;
  int open_output;
  int write;
};

constexpr int kNot = 0;

// An open never fails on a lock (OpenOutput tests a report's lock after the
// open); of the open's own failures, a busy file is the nearest thing to a
// file in use by another program (70).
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
// Every other errno.
constexpr ErrnoRow kOtherwise = {0, err::kFileNotFound, err::kPathFileAccessError,
                                 err::kDeviceIoError};

constexpr int ErrnoRow::*ColumnOf(FileCall call) {
  switch (call) {
    case FileCall::kOpenInput:
      return &ErrnoRow::open_input;
    case FileCall::kOpenOutput:
      return &ErrnoRow::open_output;
    case FileCall::kWrite:
      break;
  }
  return &ErrnoRow::write;
}

}  // namespace

int SystemErrorNumber(int error, FileCall call) {
  const auto column = ColumnOf(call);
  for (const ErrnoRow& row : kRows) {
    if (row.error == error && row.*column != kNot) return row.*column;
  }
  return kOtherwise.*column;
}

}  // namespace textio
