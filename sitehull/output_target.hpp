#pragma once
// Where an output named on the command line goes, and how it gets there,
// the way careful tools write: symbolic links resolved to the file they
// name; a file replaced in its own directory only once the whole output is
// written, with its mode (and group, where the user may set it); a file with
// other hard links, or in a directory the user may not write, written over
// in place at the end so every link sees it; a file the user may not write
// refused; a device, a pipe, a descriptor (/dev/stdout, /proc/self/fd/N) or
// a file under /proc written as it stands.
#include <sys/stat.h>

#include <optional>
#include <string>

namespace sitehull {

enum class Placement {
  kStream,    // written as it comes, to `fd`
  kReplace,   // a temporary in `path`'s directory, renamed over it at the end
  kCopyBack,  // a temporary, copied into the file open on `fd` at the end
};

struct OutputTarget {
  Placement placement = Placement::kReplace;
  std::string path;               // the file itself, links resolved
  int fd = -1;                    // kStream, kCopyBack: open for writing; ours to close
  std::optional<struct stat> existing;  // the file as it was, if it was
};

// The directory of `path`: "." for a name without one, "/" for a file at
// the root.
std::string DirectoryOf(const std::string& path);

// Resolves the output `name` (never "-"). Throws FileError, naming `name`,
// with the system's reason.
OutputTarget ResolveOutputTarget(const std::string& name);

}  // namespace sitehull
