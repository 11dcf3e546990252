#pragma once
// File names: the checked 8.3 form of a name, and its match on a Linux
// file system.
//
// A name is handled in two steps.
//
// ShapeFileName checks and shapes the name as the programs have always done:
//   - An empty name raises error 52.
//   - A name with a wildcard (* ?), a character below 32, the double quote or
//     one of + , : ; < = > [ ] | raises error 64. The colon included: Linux
//     has no drive letters, so "C:\X.DAT" is refused rather than guessed at.
//   - Both / and \ separate parts. A relative name is made absolute against
//     the current directory; empty parts and "." are dropped, ".." removes
//     the part before it (at the root it stays at the root).
//   - Every part gets the 8.3 form: the extension (after the first point) is
//     cut to 3 characters; a name longer than 8 characters without a point
//     gets a point after its 8th character, the rest (cut to 3) becoming its
//     extension; a trailing point with nothing after it is dropped. A part
//     that the user typed with a name longer than 8 characters and an
//     extension raises error 64. The parts of the current directory are not
//     the user's to fix: such a part has its name cut to 8 instead.
//   - Letters a-z are made upper case (other bytes are left alone).
//   - The absolute path, as shaped, may be at most 129 characters long,
//     counted as the old systems counted it: with the two-character drive
//     prefix ("C:") that every absolute path carried. The Linux path of a
//     name, root separator included, may therefore have at most 127
//     characters; a longer one raises error 64.
//
// MatchFileName then finds each part among its directory's real entries: an
// entry stands for the part only when its whole name equals, without regard
// to case, the part as typed or the part's 8.3 form. An entry that merely
// shortens to the part ("PATCHSUM.DAT.bak", "patchsum_2023.dat" for
// PATCHSUM.DAT) is another file and never taken for it. When several entries
// match, the one spelled as the user typed the part wins (exactly as typed,
// then exactly as typed once shaped, then the typed letters in another case,
// then the shaped ones in another case), then the first in byte order. A part with no match (or
// in a directory that cannot be listed) and every part after it are spelled
// in their 8.3 form in the letters the user typed, so that a new file is
// created with those letters.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace textio {

// One part of an absolute path.
struct NamePart {
  std::string typed;   // as typed (for a part of the current directory: its real name)
  std::string shaped;  // the 8.3 form in the letters of `typed`
  std::string upper;   // the 8.3 form upper-cased: what the part is compared by
};

struct ShapedPath {
  std::vector<NamePart> parts;  // from the root down; empty for the root itself
};

// The 8.3 form of one part, letters kept as given. `strict` refuses (returns
// false) a name longer than 8 characters that also has an extension; without
// `strict` such a name is cut to 8. Never fails otherwise.
bool ShapePart(std::string_view part, bool strict, std::string& shaped);

// Checks and shapes `name` (see above) against the directory `cwd`, an
// absolute path with / separators. Raises error 52 or 64.
ShapedPath ShapeFileName(std::string_view name, std::string_view cwd);

// The same against the process's current directory (only asked for when the
// name is relative; if it cannot be had, error 76).
ShapedPath ShapeFileName(std::string_view name);

// The shaped path as the upper-case text that the length limit counts:
// "/WORK/SITES.DAT", "/" for the root.
std::string ShapedText(const ShapedPath& path);

struct MatchedPath {
  std::string path;       // the Linux path to hand to the system
  std::size_t found = 0;  // leading parts that were matched to existing entries
  std::size_t parts = 0;  // parts in all
  // Every directory on the way exists (only the last part may be missing).
  bool DirectoryFound() const { return found + 1 >= parts; }
  bool FileFound() const { return found == parts; }
};

// Matches every part of `path` to the file system (see above). Reads
// directories only; never fails.
MatchedPath MatchFileName(const ShapedPath& path);

}  // namespace textio
