#include "textio/files/filename.hpp"

#include <dirent.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <string>
#include <tuple>

#include "textio/run/runerror.hpp"
#include "textio/format/utf8.hpp"

namespace textio {
namespace {

constexpr std::size_t kBaseLength = 8;
constexpr std::size_t kExtensionLength = 3;
// The longest absolute path, drive prefix included, and that prefix's length.
constexpr std::size_t kMaxPathLength = 129;
constexpr std::size_t kDrivePrefixLength = 2;

constexpr std::string_view kRefusedCharacters = "*?\"+,:;<=>[]|";

bool IsRefused(unsigned char c) {
  return c < 32 || kRefusedCharacters.find(static_cast<char>(c)) != std::string_view::npos;
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Names count characters, not bytes: a UTF-8 character is one, as its one
// byte was in the PC character set.
std::size_t CharacterCount(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size(); at += CharacterBytes(text, at)) ++count;
  return count;
}

// The first `count` characters of `text`.
std::string_view FirstCharacters(std::string_view text, std::size_t count) {
  std::size_t at = 0;
  for (; at < text.size() && count > 0; --count) at += CharacterBytes(text, at);
  return text.substr(0, at);
}

std::string UpperCase(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

// Splits `text` at either separator; empty pieces are kept (the caller drops
// them).
std::vector<std::string_view> SplitParts(std::string_view text) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || IsSeparator(text[i])) {
      pieces.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return pieces;
}

// Adds the parts of `text` to `path`, resolving "." and "..". Parts of the
// current directory (`typed` false) are shaped leniently.
void AddParts(std::string_view text, bool typed, ShapedPath& path) {
  for (std::string_view piece : SplitParts(text)) {
    if (piece.empty() || piece == ".") continue;
    if (piece == "..") {
      if (!path.parts.empty()) path.parts.pop_back();
      continue;
    }
    NamePart part;
    part.typed = std::string(piece);
    if (!ShapePart(piece, typed, part.shaped)) RunError(err::kBadFileName);
    part.upper = UpperCase(part.shaped);
    path.parts.push_back(std::move(part));
  }
}

// How closely an entry's spelling follows the part as typed; lower is closer.
int SpellingRank(const std::string& entry, const NamePart& part) {
  if (entry == part.typed) return 0;
  if (entry == part.shaped) return 1;
  if (UpperCase(entry) == UpperCase(part.typed)) return 2;
  return 3;
}

// The entry of `directory` that stands for `part`, if any.
bool FindEntry(const std::string& directory, const NamePart& part, std::string& entry) {
  DIR* dir = ::opendir(directory.c_str());
  if (dir == nullptr) return false;
  bool found = false;
  std::tuple<int, std::string> best;
  const std::string typed_upper = UpperCase(part.typed);
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    // The entry's own name, whole: one that only shortens to the part
    // ("PATCHSUM.DAT.bak", "patchsum_2023.dat") is another file.
    const std::string upper = UpperCase(name);
    if (upper != typed_upper && upper != part.upper) continue;
    std::tuple<int, std::string> candidate{SpellingRank(name, part), name};
    if (!found || candidate < best) best = std::move(candidate);
    found = true;
  }
  ::closedir(dir);
  if (found) entry = std::get<1>(best);
  return found;
}

}  // namespace

bool ShapePart(std::string_view part, bool strict, std::string& shaped) {
  const std::size_t point = part.find('.');
  std::string_view base = part.substr(0, point);
  std::string_view extension = point == std::string_view::npos ? "" : part.substr(point + 1);
  if (extension.empty()) {
    // No extension: a long name is split after its 8th character.
    if (CharacterCount(base) > kBaseLength) {
      extension = base.substr(FirstCharacters(base, kBaseLength).size());
      base = FirstCharacters(base, kBaseLength);
    }
  } else if (CharacterCount(base) > kBaseLength) {
    if (strict) return false;
    base = FirstCharacters(base, kBaseLength);
  }
  shaped.assign(base);
  if (!extension.empty()) {
    shaped += '.';
    shaped += FirstCharacters(extension, kExtensionLength);
  }
  return true;
}

ShapedPath ShapeFileName(std::string_view name, std::string_view cwd) {
  if (name.empty()) RunError(err::kBadFileNameOrNumber);
  for (char c : name) {
    if (IsRefused(static_cast<unsigned char>(c))) RunError(err::kBadFileName);
  }
  ShapedPath path;
  if (!IsSeparator(name.front())) AddParts(cwd, false, path);
  AddParts(name, true, path);
  if (kDrivePrefixLength + CharacterCount(ShapedText(path)) > kMaxPathLength) {
    RunError(err::kBadFileName);
  }
  return path;
}

ShapedPath ShapeFileName(std::string_view name) {
  std::string cwd;
  if (!name.empty() && !IsSeparator(name.front())) {
    std::array<char, PATH_MAX> buffer;
    if (::getcwd(buffer.data(), buffer.size()) == nullptr) RunError(err::kPathNotFound);
    cwd = buffer.data();
  }
  return ShapeFileName(name, cwd);
}

std::string ShapedText(const ShapedPath& path) {
  if (path.parts.empty()) return "/";
  std::string text;
  for (const NamePart& part : path.parts) {
    text += '/';
    text += part.upper;
  }
  return text;
}

MatchedPath MatchFileName(const ShapedPath& path) {
  MatchedPath matched;
  matched.parts = path.parts.size();
  bool lost = false;
  std::string entry;
  for (const NamePart& part : path.parts) {
    const std::string directory = matched.path.empty() ? "/" : matched.path;
    if (!lost && FindEntry(directory, part, entry)) {
      ++matched.found;
    } else {
      lost = true;
      entry = part.shaped;
    }
    matched.path += '/';
    matched.path += entry;
  }
  if (matched.path.empty()) matched.path = "/";
  return matched;
}

}  // namespace textio
