#pragma once
// The run-time error for a failure of the system's file calls, by errno.
//
// One table serves every direction: the same errno can stand for different
// errors when opening for input, opening for output and writing (ENOSPC is
// "Too many files" for a creation, where the directory is full, and "Disk
// full" for a write). A missing file or directory (ENOENT) is not in the
// table: the match of the name tells the two apart (filename.hpp).
namespace textio {

enum class FileCall {
  kOpenInput,   // otherwise 53 "File not found"
  kOpenOutput,  // otherwise 75 "Path/File access error"
  kWrite,       // also truncation and close; otherwise 57 "Device I/O error"
};

int SystemErrorNumber(int error, FileCall call);

}  // namespace textio
