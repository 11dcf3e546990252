/*
 * Joins argv into one line of text and cuts it again at blanks and tabs, so an argument that
 * itself holds a blank comes out as two.
 */
#include "core/cmdline.hpp"

namespace core {

namespace {

std::string PrepareTail(int argc, char** argv, bool upper_case) {
  std::string raw;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) raw += ' ';
    raw += argv[i];
  }
  // An empty first argument leaves only its joining blank, which is skipped here too.
  std::size_t pos = 0;
  while (pos < raw.size() && raw[pos] == ' ') ++pos;

  std::string tail;
  for (; pos < raw.size(); ++pos) {
    char c = raw[pos];
    if (c == '\r' || c == '\0') break;
    if (upper_case && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    tail += c;
  }
  return tail;
}

}  // namespace

std::string CommandTail(int argc, char** argv) { return PrepareTail(argc, argv, true); }

CommandLine ReadCommandLine(int argc, char** argv) {
  return {PrepareTail(argc, argv, false)};
}

void SplitCommandLine(INTEGER& num_args, ArgArray& args, INTEGER max_args,
                      std::string_view tail) {
  num_args = 0;
  bool in_argument = false;
  // The position is whole and counts up by one; it is converted to an
  // INTEGER to fetch each character, which bounds the scan at 32767.
  for (std::size_t p = 1; p <= tail.size(); ++p) {
    const INTEGER position = textio::ToInteger(textio::Ext(static_cast<double>(p)));
    const char c = tail[static_cast<std::size_t>(position) - 1];
    if (c == ' ' || c == '\t') {
      in_argument = false;
      continue;
    }
    if (!in_argument) {
      // Tested before the count moves, so num_args never passes max_args; a max_args of 0 returns
      // at the first character that is no separator.
      if (num_args == max_args) return;
      num_args = textio::WrapInteger(num_args + 1);
      in_argument = true;
    }
    // For "a bc", b raises num_args to 2 and c only extends args(2).
    args(num_args) += c;
  }
}

}  // namespace core
